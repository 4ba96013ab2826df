-- The character window: the equipment and bag slots, each a button named after its
-- PaperDollItemFrame row, showing the slot's item or the row's empty-slot texture.

function CharacterFrame_OnLoad()
  this:RegisterEvent("UNIT_INVENTORY_CHANGED");
  this:RegisterEvent("ITEM_LOCK_CHANGED");
  this:RegisterEvent("PLAYER_ENTERING_WORLD");
end

function PaperDollItemSlotButton_Update(button)
  local slotName = string.sub(button:GetName(), 10);   -- after "Character"
  local slot, emptyTexture = GetInventorySlotInfo(slotName);
  button:SetID(slot);
  local texture = GetInventoryItemTexture("player", slot);
  getglobal(button:GetName().."Icon"):SetTexture(texture or emptyTexture);
end

local CHARACTER_SLOTS = {
  "HeadSlot", "NeckSlot", "ShoulderSlot", "ShirtSlot", "ChestSlot", "WaistSlot", "LegsSlot", "FeetSlot",
  "WristSlot", "HandsSlot", "Finger0Slot", "Finger1Slot", "Trinket0Slot", "Trinket1Slot", "BackSlot",
  "MainHandSlot", "SecondaryHandSlot", "RangedSlot", "TabardSlot", "Bag0Slot", "Bag1Slot", "Bag2Slot", "Bag3Slot",
};

function CharacterFrame_Update()
  if ( GetInventorySlotInfo == nil ) then
    return;
  end
  for i = 1, 23 do
    PaperDollItemSlotButton_Update(getglobal("Character"..CHARACTER_SLOTS[i]));
  end
end

function CharacterFrame_OnEvent(event)
  if ( event == "UNIT_INVENTORY_CHANGED" and arg1 ~= "player" ) then
    return;
  end
  if ( CharacterFrame:IsVisible() ) then
    CharacterFrame_Update();
  end
end

function PaperDollItemSlotButton_OnClick()
  PickupInventoryItem(this:GetID());
end

function ToggleCharacterFrame()
  if ( CharacterFrame:IsVisible() ) then
    CharacterFrame:Hide();
  else
    CharacterFrame_Update();
    CharacterFrame:Show();
  end
end
