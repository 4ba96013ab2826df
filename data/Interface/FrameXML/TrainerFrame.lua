-- The trainer window: the greeting, eight rows of the trainer's services under collapsible
-- headers, the selected service's cost and requirements, and the buttons to learn it and to
-- leave. A click on a header collapses or expands its group; a click on a service selects it.

TRAINER_ROWS = 8;
TRAINER_OFFSET = 0;

function TrainerFrame_OnLoad()
  this:RegisterEvent("TRAINER_SHOW");
  this:RegisterEvent("TRAINER_UPDATE");
  this:RegisterEvent("TRAINER_CLOSED");
end

function TrainerFrame_OnEvent(event)
  if ( event == "TRAINER_SHOW" ) then
    TRAINER_OFFSET = 0;
    TrainerGreetingText:SetText(GetTrainerGreetingText());
    this:Show();
    TrainerFrame_Update();
  elseif ( event == "TRAINER_UPDATE" ) then
    if ( this:IsVisible() ) then
      TrainerFrame_Update();
    end
  elseif ( event == "TRAINER_CLOSED" ) then
    this:Hide();
  end
end

function TrainerFrame_Update()
  local count = GetNumTrainerServices();
  if ( TRAINER_OFFSET > 0 and TRAINER_OFFSET + TRAINER_ROWS > count ) then
    TRAINER_OFFSET = math.max(count - TRAINER_ROWS, 0);
  end
  local selected = GetTrainerSelectionIndex();
  for i = 1, TRAINER_ROWS do
    local button = getglobal("TrainerRow"..i);
    local index = i + TRAINER_OFFSET;
    if ( index <= count ) then
      local name, rank, kind, expanded = GetTrainerServiceInfo(index);
      local text = name or "";
      if ( kind == "header" ) then
        text = (expanded and "- " or "+ ")..text;
      elseif ( rank and rank ~= "" ) then
        text = "   "..text.." ("..rank..")";
      else
        text = "   "..text;
      end
      button:SetText(text);
      button:SetID(index);
      if ( index == selected ) then
        button:LockHighlight();
      else
        button:UnlockHighlight();
      end
      button:Show();
    else
      button:Hide();
    end
  end
  TrainerFrame_UpdateDetail(selected);
end

function TrainerFrame_UpdateDetail(selected)
  local name, rank, kind = GetTrainerServiceInfo(selected);
  if ( selected == 0 or not kind or kind == "header" ) then
    TrainerDetailText:SetText("");
    TrainerBuyButton:Disable();
    return;
  end
  local money = GetTrainerServiceCost(selected);
  local text = (name or "").."\n"..TRAINER_COST..": "..money;
  local level = GetTrainerServiceLevelReq(selected);
  if ( level > 1 ) then
    text = text.."\n"..TRAINER_REQ_LEVEL..": "..level;
  end
  local skill, skillRank = GetTrainerServiceSkillReq(selected);
  if ( skill ) then
    text = text.."\n"..TRAINER_REQ_SKILL..": "..skill.." ("..skillRank..")";
  end
  for i = 1, GetTrainerServiceNumAbilityReq(selected) do
    local ability = GetTrainerServiceAbilityReq(selected, i);
    if ( ability ) then
      text = text.."\n"..TRAINER_REQ_ABILITY..": "..ability;
    end
  end
  local description = GetTrainerServiceDescription(selected);
  if ( description ) then
    text = text.."\n"..description;
  end
  TrainerDetailText:SetText(text);
  if ( kind == "available" ) then
    TrainerBuyButton:Enable();
  else
    TrainerBuyButton:Disable();
  end
end

function TrainerRow_OnClick()
  local index = this:GetID();
  local name, rank, kind, expanded = GetTrainerServiceInfo(index);
  if ( kind == "header" ) then
    if ( expanded ) then
      CollapseTrainerSkillLine(index);
    else
      ExpandTrainerSkillLine(index);
    end
  else
    SelectTrainerService(index);
    TrainerFrame_Update();
  end
end

function TrainerFrame_Scroll(step)
  local count = GetNumTrainerServices();
  TRAINER_OFFSET = math.max(math.min(TRAINER_OFFSET + step, count - TRAINER_ROWS), 0);
  TrainerFrame_Update();
end

function TrainerBuyButton_OnClick()
  local selected = GetTrainerSelectionIndex();
  if ( selected > 0 ) then
    BuyTrainerService(selected);
  end
end
