-- The NPC quest dialog: the greeting's quest buttons, the detail, progress and completion pages
-- with their item rows, and the confirmation of a quest another player shares.

QUEST_TITLES_DISPLAYED = 8;
QUEST_ITEMS_DISPLAYED = 6;
QUEST_FRAME_CHOICE = nil;

function QuestFrame_OnLoad()
  this:RegisterEvent("QUEST_GREETING");
  this:RegisterEvent("QUEST_DETAIL");
  this:RegisterEvent("QUEST_PROGRESS");
  this:RegisterEvent("QUEST_COMPLETE");
  this:RegisterEvent("QUEST_FINISHED");
  this:RegisterEvent("QUEST_ITEM_UPDATE");
  QuestFrameAcceptButton:SetText(ACCEPT);
  QuestFrameCompleteButton:SetText(CONTINUE);
  QuestFrameRewardButton:SetText(COMPLETE_QUEST);
  QuestFrameDeclineButton:SetText(DECLINE);
end

function QuestFrame_OnEvent(event)
  if ( event == "QUEST_FINISHED" ) then
    QuestFrame.closing = 1;
    QuestFrame:Hide();
    QuestFrame.closing = nil;
    return;
  end
  if ( event == "QUEST_ITEM_UPDATE" ) then
    if ( QuestFrame:IsVisible() ) then
      QuestFrame_UpdateItems(QuestFrame.page);
    end
    return;
  end
  QuestFrame.page = event;
  QUEST_FRAME_CHOICE = nil;
  QuestFrameTitleText:SetText(GetTitleText());
  QuestFrame_ShowButtons(event);
  if ( event == "QUEST_GREETING" ) then
    QuestFrameTitleText:SetText("");
    QuestFrameText:SetText(GetGreetingText());
  elseif ( event == "QUEST_DETAIL" ) then
    QuestFrameText:SetText(GetQuestText().."\n\n"..QUEST_OBJECTIVES.."\n"..GetObjectiveText());
  elseif ( event == "QUEST_PROGRESS" ) then
    QuestFrameText:SetText(GetProgressText());
  else
    QuestFrameText:SetText(GetRewardText());
  end
  QuestFrame_UpdateQuests(event);
  QuestFrame_UpdateItems(event);
  QuestFrame:Show();
end

function QuestFrame_ShowButtons(event)
  local buttons = {
    {QuestFrameAcceptButton, "QUEST_DETAIL"},
    {QuestFrameCompleteButton, "QUEST_PROGRESS"},
    {QuestFrameRewardButton, "QUEST_COMPLETE"},
  };
  for i = 1, 3 do
    if ( buttons[i][2] == event ) then buttons[i][1]:Show(); else buttons[i][1]:Hide(); end
  end
  if ( event == "QUEST_PROGRESS" and not IsQuestCompletable() ) then
    QuestFrameCompleteButton:Disable();
  else
    QuestFrameCompleteButton:Enable();
  end
end

function QuestFrame_UpdateQuests(event)
  local numAvailable = 0;
  local numActive = 0;
  if ( event == "QUEST_GREETING" ) then
    numAvailable = GetNumAvailableQuests();
    numActive = GetNumActiveQuests();
  end
  for index = 1, QUEST_TITLES_DISPLAYED do
    local button = getglobal("QuestTitleButton"..index);
    if ( index <= numActive ) then
      button:SetText(GetActiveTitle(index));
      button.active = 1;
      button:SetID(index);
      button:Show();
    elseif ( index <= numActive + numAvailable ) then
      button:SetText(GetAvailableTitle(index - numActive));
      button.active = nil;
      button:SetID(index - numActive);
      button:Show();
    else
      button:Hide();
    end
  end
end

function QuestFrame_UpdateItems(event)
  local kinds = {};
  local rows = 0;
  local lists = {};
  if ( event == "QUEST_PROGRESS" ) then
    lists = {{"required", GetNumQuestItems()}};
  elseif ( event == "QUEST_DETAIL" or event == "QUEST_COMPLETE" ) then
    lists = {{"choice", GetNumQuestChoices()}, {"reward", GetNumQuestRewards()}};
  end
  for l = 1, table.getn(lists) do
    for i = 1, lists[l][2] do
      rows = rows + 1;
      kinds[rows] = {lists[l][1], i};
    end
  end
  for index = 1, QUEST_ITEMS_DISPLAYED do
    local button = getglobal("QuestItem"..index);
    local row = kinds[index];
    if ( row ) then
      local name, texture, count = GetQuestItemInfo(row[1], row[2]);
      button.type = row[1];
      button:SetID(row[2]);
      getglobal("QuestItem"..index.."IconTexture"):SetTexture(texture);
      getglobal("QuestItem"..index.."Name"):SetText(name);
      if ( count and count > 1 ) then
        getglobal("QuestItem"..index.."Count"):SetText(count);
      else
        getglobal("QuestItem"..index.."Count"):SetText("");
      end
      button:Show();
    else
      button:Hide();
    end
  end
  local money = GetRewardMoney();
  if ( event ~= "QUEST_PROGRESS" and event ~= "QUEST_GREETING" and money > 0 ) then
    QuestFrameMoneyText:SetText(money);
  else
    QuestFrameMoneyText:SetText("");
  end
end

function QuestTitleButton_OnClick()
  if ( this.active ) then
    SelectActiveQuest(this:GetID());
  else
    SelectAvailableQuest(this:GetID());
  end
end

function QuestItem_OnClick()
  if ( this.type == "choice" ) then
    QUEST_FRAME_CHOICE = this:GetID();
  end
end

function QuestItem_OnEnter()
  GameTooltip:SetOwner(this, "ANCHOR_RIGHT");
  GameTooltip:SetQuestItem(this.type, this:GetID());
end

function QuestFrameRewardButton_OnClick()
  if ( GetNumQuestChoices() > 0 and not QUEST_FRAME_CHOICE ) then
    QuestChooseRewardError();
    return;
  end
  GetQuestReward(QUEST_FRAME_CHOICE);
end

function QuestFrame_OnHide()
  if ( not QuestFrame.closing ) then
    DeclineQuest();
  end
end

function QuestConfirmFrame_OnLoad()
  this:RegisterEvent("QUEST_ACCEPT_CONFIRM");
  QuestConfirmAcceptButton:SetText(ACCEPT);
  QuestConfirmDeclineButton:SetText(DECLINE);
end

function QuestConfirmFrame_OnEvent(event)
  QuestConfirmFrameText:SetText(string.format(QUEST_ACCEPT, arg1, arg2));
  QuestConfirmFrame:Show();
end
