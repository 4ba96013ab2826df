-- The chat window: every CHAT_MSG_ event becomes a line, coloured by its type; the edit box
-- below it sends what the player types (a leading /s, /p, /g, /o, /y, /e, /w name, /1..9,
-- /afk or /dnd chooses the kind).

CHAT_TYPE_COLORS = {
  SAY = {1.0, 1.0, 1.0}, PARTY = {0.67, 0.67, 1.0}, GUILD = {0.25, 1.0, 0.25}, OFFICER = {0.25, 0.75, 0.25},
  YELL = {1.0, 0.25, 0.25}, WHISPER = {1.0, 0.5, 1.0}, WHISPER_INFORM = {1.0, 0.5, 1.0},
  EMOTE = {1.0, 0.5, 0.25}, TEXT_EMOTE = {1.0, 0.5, 0.25}, SYSTEM = {1.0, 1.0, 0.0},
  MONSTER_SAY = {1.0, 1.0, 0.62}, MONSTER_YELL = {1.0, 0.25, 0.25}, MONSTER_EMOTE = {1.0, 0.5, 0.25},
  CHANNEL = {1.0, 0.75, 0.75},
};

CHAT_EVENT_TYPES = {
  "SAY", "PARTY", "GUILD", "OFFICER", "YELL", "WHISPER", "WHISPER_INFORM", "EMOTE", "TEXT_EMOTE",
  "SYSTEM", "MONSTER_SAY", "MONSTER_YELL", "MONSTER_EMOTE", "CHANNEL", "CHANNEL_JOIN", "CHANNEL_LEAVE",
  "CHANNEL_LIST", "CHANNEL_NOTICE", "CHANNEL_NOTICE_USER", "AFK", "DND", "COMBAT_LOG", "IGNORED",
  "SKILL", "LOOT", "COMBAT_LOG_ENEMY", "COMBAT_LOG_SELF", "COMBAT_LOG_PARTY", "COMBAT_LOG_ERROR",
  "COMBAT_LOG_MISC_INFO",
};

CHAT_SLASH_TYPES = {
  s = "SAY", say = "SAY", p = "PARTY", party = "PARTY", g = "GUILD", guild = "GUILD", o = "OFFICER",
  officer = "OFFICER", y = "YELL", yell = "YELL", e = "EMOTE", me = "EMOTE", emote = "EMOTE",
  afk = "AFK", dnd = "DND",
};

function ChatFrame_OnLoad()
  for i = 1, table.getn(CHAT_EVENT_TYPES) do
    this:RegisterEvent("CHAT_MSG_" .. CHAT_EVENT_TYPES[i]);
  end
end

-- The text of a line: arg1 text, arg2 sender, arg3 language, arg4 channel, arg5 second name, arg6 tag.
-- Channel notices carry their key as the text (CHAT_<key>_NOTICE, formatted with the channel and
-- the player it names); joins, leaves and member lists have their own CHAT_<kind>_GET lines.
function ChatFrame_LineText(kind, text, sender, language, channel, tag)
  local who = sender or "";
  if kind == "CHANNEL_NOTICE" or kind == "CHANNEL_NOTICE_USER" then
    local notice = getglobal("CHAT_" .. (text or "") .. "_NOTICE");
    if notice then
      return string.format(notice, channel or "", who);
    end
  elseif kind == "CHANNEL_JOIN" or kind == "CHANNEL_LEAVE" or kind == "CHANNEL_LIST" then
    local format = getglobal("CHAT_" .. kind .. "_GET");
    if format then
      return string.format(format, channel or "", kind == "CHANNEL_LIST" and (text or "") or who);
    end
  end
  if tag and tag ~= "" then
    who = "<" .. tag .. ">" .. who;
  end
  local format = getglobal("CHAT_" .. kind .. "_GET");
  local line;
  if kind == "TEXT_EMOTE" or kind == "SYSTEM" or who == "" then
    line = text;
  elseif format then
    line = string.format(format, who) .. text;
  else
    line = who .. ": " .. text;
  end
  if language and language ~= "" and language ~= GetDefaultLanguage() then
    line = "[" .. language .. "] " .. line;
  end
  if channel and channel ~= "" then
    line = "[" .. channel .. "] " .. line;
  end
  return line;
end

function ChatFrame_OnEvent()
  local kind = string.sub(event, 10);
  local color = CHAT_TYPE_COLORS[kind] or CHAT_TYPE_COLORS.SYSTEM;
  this:AddMessage(ChatFrame_LineText(kind, arg1, arg2, arg3, arg4, arg6), color[1], color[2], color[3]);
end

function ChatFrame_OpenChat()
  ChatFrameEditBox:Show();
  ChatFrameEditBox:SetFocus();
end

function ChatFrameEditBox_Close()
  ChatFrameEditBox:SetText("");
  ChatFrameEditBox:ClearFocus();
  ChatFrameEditBox:Hide();
end

-- The kind, text and target of a typed line.
function ChatFrame_ParseLine(line)
  local _, _, slash, text = string.find(line, "^/(%w+)%s*(.*)$");
  if not slash then
    return "SAY", line, nil;
  end
  slash = string.lower(slash);
  if slash == "w" or slash == "whisper" or slash == "t" or slash == "tell" then
    local _, _, target, message = string.find(text, "^(%S+)%s*(.*)$");
    return "WHISPER", message or "", target;
  end
  if string.find(slash, "^%d+$") then
    return "CHANNEL", text, slash;
  end
  return CHAT_SLASH_TYPES[slash] or "SAY", text, nil;
end

function ChatFrameEditBox_OnEnterPressed()
  local line = this:GetText();
  if line and line ~= "" then
    this:AddHistoryLine(line);
    local kind, text, target = ChatFrame_ParseLine(line);
    SendChatMessage(text, kind, nil, target);
  end
  ChatFrameEditBox_Close();
end
