-- The trade-skill window: the recipes of the open trade skill, eight rows a page, headers that
-- collapse and expand their sub-class, the reagents of the selected recipe and a button that
-- makes it.

TRADE_SKILLS_DISPLAYED = 8;
TRADE_SKILL_REAGENTS_DISPLAYED = 4;
TRADE_SKILL_OFFSET = 0;
TradeSkillTypeColor = {
  optimal = { r = 1.0, g = 0.5, b = 0.25 },
  medium = { r = 1.0, g = 1.0, b = 0.0 },
  easy = { r = 0.25, g = 0.75, b = 0.25 },
  trivial = { r = 0.5, g = 0.5, b = 0.5 },
  header = { r = 1.0, g = 0.82, b = 0.0 },
};

function TradeSkillFrame_OnLoad()
  this:RegisterEvent("TRADE_SKILL_SHOW");
  this:RegisterEvent("TRADE_SKILL_UPDATE");
  this:RegisterEvent("TRADE_SKILL_CLOSE");
end

function TradeSkillFrame_OnEvent(event)
  if ( event == "TRADE_SKILL_SHOW" ) then
    TRADE_SKILL_OFFSET = 0;
    this:Show();
    TradeSkillFrame_Update();
  elseif ( event == "TRADE_SKILL_CLOSE" ) then
    this:Hide();
  elseif ( this:IsVisible() ) then
    TradeSkillFrame_Update();
  end
end

function TradeSkillSkillButton_Update(button, index)
  local name, kind, numAvailable, isExpanded = GetTradeSkillInfo(index);
  if ( not name ) then
    button:Hide();
    return;
  end
  local color = TradeSkillTypeColor[kind] or TradeSkillTypeColor.header;
  if ( kind == "header" ) then
    if ( isExpanded ) then
      button:SetText("- "..name);
    else
      button:SetText("+ "..name);
    end
  elseif ( numAvailable > 0 ) then
    button:SetText("  "..name.." ["..numAvailable.."]");
  else
    button:SetText("  "..name);
  end
  button:SetTextColor(color.r, color.g, color.b);
  if ( GetTradeSkillSelectionIndex() == index ) then
    button:LockHighlight();
  else
    button:UnlockHighlight();
  end
  button:Show();
end

function TradeSkillDetail_Update()
  local index = GetTradeSkillSelectionIndex();
  local numReagents = 0;
  if ( index > 0 ) then
    numReagents = GetTradeSkillNumReagents(index);
  end
  for i = 1, TRADE_SKILL_REAGENTS_DISPLAYED do
    local text = getglobal("TradeSkillReagent"..i);
    if ( i <= numReagents ) then
      local name, texture, required, owned = GetTradeSkillReagentInfo(index, i);
      text:SetText((name or "")..": "..owned.."/"..required);
    else
      text:SetText("");
    end
  end
end

function TradeSkillFrame_Update()
  TradeSkillFrameTitleText:SetText(GetTradeSkillLine());
  local numTradeSkills = GetNumTradeSkills();
  for i = 1, TRADE_SKILLS_DISPLAYED do
    local index = i + TRADE_SKILL_OFFSET;
    local button = getglobal("TradeSkillSkill"..i);
    if ( index <= numTradeSkills ) then
      TradeSkillSkillButton_Update(button, index);
    else
      button:Hide();
    end
  end
  TradeSkillDetail_Update();
end

function TradeSkillSkillButton_OnClick()
  local index = this:GetID() + TRADE_SKILL_OFFSET;
  local name, kind, numAvailable, isExpanded = GetTradeSkillInfo(index);
  if ( kind == "header" ) then
    if ( isExpanded ) then
      CollapseTradeSkillSubClass(index);
    else
      ExpandTradeSkillSubClass(index);
    end
  else
    SelectTradeSkill(index);
    TradeSkillFrame_Update();
  end
end

function TradeSkillFrame_Scroll(delta)
  local offset = TRADE_SKILL_OFFSET + delta;
  if ( offset < 0 or offset >= GetNumTradeSkills() ) then
    return;
  end
  TRADE_SKILL_OFFSET = offset;
  TradeSkillFrame_Update();
end

function TradeSkillCreateButton_OnClick()
  local index = GetTradeSkillSelectionIndex();
  if ( index > 0 ) then
    DoTradeSkill(index);
  end
end
