-- The quest log: six rows over the headers and quests (a click on a header collapses or expands
-- it, on a quest selects it), and the selected quest's title, objectives, timer and rewards.

QUESTS_DISPLAYED = 6;
MAX_OBJECTIVES = 8;
QUESTLOG_OFFSET = 0;
QUESTLOG_TIMER_ELAPSED = 0;

function QuestLog_Max(a, b)
  if ( a > b ) then
    return a;
  end
  return b;
end

function QuestLogFrame_OnLoad()
  this:RegisterEvent("QUEST_LOG_UPDATE");
  QuestLogTitleText:SetText(QUEST_LOG);
end

function QuestLogFrame_OnEvent(event)
  if ( event == "QUEST_LOG_UPDATE" and QuestLogFrame:IsVisible() ) then
    QuestLog_Update();
  end
end

function QuestLog_Update()
  local numEntries = GetNumQuestLogEntries();
  if ( QUESTLOG_OFFSET > numEntries - QUESTS_DISPLAYED ) then
    QUESTLOG_OFFSET = QuestLog_Max(numEntries - QUESTS_DISPLAYED, 0);
  end
  local selection = GetQuestLogSelection();
  for i = 1, QUESTS_DISPLAYED do
    local index = i + QUESTLOG_OFFSET;
    local button = getglobal("QuestLogTitle"..i);
    local text = getglobal("QuestLogTitle"..i.."Text");
    local tagText = getglobal("QuestLogTitle"..i.."Tag");
    if ( index <= numEntries ) then
      local title, level, tag, isHeader, isCollapsed = GetQuestLogTitle(index);
      if ( isHeader ) then
        local mark = "- ";
        if ( isCollapsed ) then
          mark = "+ ";
        end
        text:SetText(mark..(title or ""));
        tagText:SetText("");
      elseif ( title ) then
        text:SetText("  ["..level.."] "..title);
        tagText:SetText(tag or "");
      else
        text:SetText("");
        tagText:SetText("");
      end
      if ( index == selection ) then
        button:LockHighlight();
      else
        button:UnlockHighlight();
      end
      button:Show();
    else
      button:Hide();
    end
  end
  QuestLog_UpdateDetail();
end

function QuestLog_UpdateDetail()
  local selection = GetQuestLogSelection();
  local title = nil;
  if ( selection > 0 ) then
    title = GetQuestLogTitle(selection);
  end
  if ( not title ) then
    QuestLogQuestTitle:SetText("");
    QuestLogObjectivesText:SetText("");
    QuestLogRewardText:SetText("");
    QuestLogTimerText:SetText("");
    for i = 1, MAX_OBJECTIVES do
      getglobal("QuestLogObjective"..i):SetText("");
    end
    return;
  end
  if ( IsCurrentQuestFailed() ) then
    title = title.." - "..FAILED;
  end
  QuestLogQuestTitle:SetText(title);
  local description, objectives = GetQuestLogQuestText();
  QuestLogObjectivesText:SetText(objectives or "");
  local numBoards = GetNumQuestLeaderBoards();
  for i = 1, MAX_OBJECTIVES do
    local line = getglobal("QuestLogObjective"..i);
    if ( i <= numBoards ) then
      local text, kind, done = GetQuestLogLeaderBoard(i);
      if ( done ) then
        text = (text or "").." ("..COMPLETE..")";
      end
      line:SetText(text or "");
    else
      line:SetText("");
    end
  end
  local rewards = "";
  for i = 1, GetNumQuestLogRewards() do
    local name, texture, count = GetQuestLogRewardInfo(i);
    if ( name ) then
      rewards = rewards..name.." x"..count.."  ";
    end
  end
  for i = 1, GetNumQuestLogChoices() do
    local name, texture, count = GetQuestLogChoiceInfo(i);
    if ( name ) then
      rewards = rewards.."("..name.." x"..count..")  ";
    end
  end
  local money = GetQuestLogRewardMoney();
  if ( money > 0 ) then
    rewards = rewards..money.."c";
  end
  if ( rewards ~= "" ) then
    rewards = REWARDS..": "..rewards;
  end
  QuestLogRewardText:SetText(rewards);
  QuestLog_UpdateTimer(0);
end

function QuestLog_UpdateTimer(elapsed)
  QUESTLOG_TIMER_ELAPSED = QUESTLOG_TIMER_ELAPSED + (elapsed or 0);
  if ( elapsed and elapsed > 0 and QUESTLOG_TIMER_ELAPSED < 1 ) then
    return;
  end
  QUESTLOG_TIMER_ELAPSED = 0;
  local left = GetQuestLogTimeLeft();
  if ( left ) then
    QuestLogTimerText:SetText(string.format(QUEST_TIME_LEFT, left));
  else
    QuestLogTimerText:SetText("");
  end
end

function QuestLogTitleButton_OnClick()
  local index = this:GetID() + QUESTLOG_OFFSET;
  local title, level, tag, isHeader, isCollapsed = GetQuestLogTitle(index);
  if ( isHeader ) then
    if ( isCollapsed ) then
      ExpandQuestHeader(index);
    else
      CollapseQuestHeader(index);
    end
    return;
  end
  SelectQuestLogEntry(index);
  QuestLog_Update();
end

function QuestLog_Scroll(step)
  QUESTLOG_OFFSET = QuestLog_Max(QUESTLOG_OFFSET + step * QUESTS_DISPLAYED, 0);
  QuestLog_Update();
end

function QuestLog_Abandon()
  SetAbandonQuest();
  local name = GetAbandonQuestName();
  if ( name ) then
    AbandonQuest();
  end
end

function ToggleQuestLog()
  if ( QuestLogFrame:IsVisible() ) then
    QuestLogFrame:Hide();
  else
    QuestLogFrame:Show();
  end
end
