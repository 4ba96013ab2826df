-- The loot window: the looted object's portrait, its coins and items four to a page, and a
-- confirmation before an item that binds when picked up is taken. A click takes the slot.

LOOTFRAME_NUMBUTTONS = 4;
LOOTFRAME_PAGE = 1;

function LootFrame_OnLoad()
  this:RegisterEvent("LOOT_OPENED");
  this:RegisterEvent("LOOT_SLOT_CLEARED");
  this:RegisterEvent("LOOT_CLOSED");
  this:RegisterEvent("LOOT_BIND_CONFIRM");
  LootFrameTitleText:SetText(ITEMS);
end

function LootFrame_OnEvent(event)
  if ( event == "LOOT_OPENED" ) then
    LOOTFRAME_PAGE = 1;
    LootFrame:Show();
    if ( not SetLootPortrait(LootFramePortrait) ) then
      LootFramePortrait:Hide();
    else
      LootFramePortrait:Show();
    end
    LootFrame_Update();
  elseif ( event == "LOOT_SLOT_CLEARED" ) then
    LootFrame_Update();
  elseif ( event == "LOOT_CLOSED" ) then
    LootBindConfirmFrame:Hide();
    LootFrame:Hide();
  elseif ( event == "LOOT_BIND_CONFIRM" ) then
    LootBindConfirmFrame.slot = arg1;
    LootBindConfirmFrame:Show();
  end
end

function LootFrame_Update()
  local numItems = GetNumLootItems();
  local first = (LOOTFRAME_PAGE - 1) * LOOTFRAME_NUMBUTTONS;
  for index = 1, LOOTFRAME_NUMBUTTONS do
    local button = getglobal("LootButton"..index);
    local slot = first + index;
    local texture, name, quantity, quality = GetLootSlotInfo(slot);
    button.slot = slot;
    if ( slot <= numItems and texture ) then
      getglobal("LootButton"..index.."IconTexture"):SetTexture(texture);
      getglobal("LootButton"..index.."Text"):SetText(name or "");
      if ( quantity and quantity > 1 ) then
        getglobal("LootButton"..index.."Count"):SetText(quantity);
      else
        getglobal("LootButton"..index.."Count"):SetText("");
      end
      button:Show();
    else
      button:Hide();
    end
  end
  if ( numItems > first + LOOTFRAME_NUMBUTTONS ) then
    LootFrameDownButton:Show();
  else
    LootFrameDownButton:Hide();
  end
  if ( LOOTFRAME_PAGE > 1 ) then
    LootFrameUpButton:Show();
  else
    LootFrameUpButton:Hide();
  end
end

function LootFrame_PageDown()
  LOOTFRAME_PAGE = LOOTFRAME_PAGE + 1;
  LootFrame_Update();
end

function LootFrame_PageUp()
  LOOTFRAME_PAGE = LOOTFRAME_PAGE - 1;
  LootFrame_Update();
end

function LootButton_OnClick()
  LootSlot(this.slot);
end

function LootBindConfirm_OnAccept()
  local slot = LootBindConfirmFrame.slot;
  LootBindConfirmFrame:Hide();
  if ( slot ) then
    LootSlot(slot, 1);
  end
end
