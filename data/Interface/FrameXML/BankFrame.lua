-- The bank window: 24 item buttons (inventory slots 40..63) and the six bag buttons, shown while
-- a banker is open; PLAYERBANKSLOTS_CHANGED and PLAYERBANKBAGSLOTS_CHANGED redraw it.

function BankFrame_OnLoad()
  this:RegisterEvent("BANKFRAME_OPENED");
  this:RegisterEvent("BANKFRAME_CLOSED");
  this:RegisterEvent("PLAYERBANKSLOTS_CHANGED");
  this:RegisterEvent("PLAYERBANKBAGSLOTS_CHANGED");
end

function BankFrame_Update()
  local name = BankFrame:GetName();
  for i = 1, 24 do
    getglobal(name.."Item"..i.."Icon"):SetTexture(GetInventoryItemTexture("player", BankButtonIDToInvSlotID(i)));
  end
  local purchased = GetNumBankSlots();
  for i = 1, 6 do
    local button = getglobal(name.."Bag"..i);
    getglobal(name.."Bag"..i.."Icon"):SetTexture(GetInventoryItemTexture("player", BankButtonIDToInvSlotID(i + 4, 1)));
    if ( i <= purchased ) then
      button:Show();
    else
      button:Hide();
    end
  end
end

function BankFrame_OnEvent(event)
  if ( event == "BANKFRAME_OPENED" ) then
    BankFrame_Update();
    BankFrame:Show();
  elseif ( event == "BANKFRAME_CLOSED" ) then
    BankFrame:Hide();
  elseif ( BankFrame:IsVisible() ) then
    BankFrame_Update();
  end
end

function BankFrameItemButton_OnClick(id, isBag)
  PickupBankGenericItem(id, isBag);
end
