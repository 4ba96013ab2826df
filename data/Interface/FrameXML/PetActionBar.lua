-- The pet bar: ten buttons over the pet's actions, shown while the player has a pet. A mode or
-- order shows its localised texture and lights while it is the pet's; a spell shows its icon and
-- the autocast mark. A click casts (or drops what the cursor holds), a right click toggles
-- autocast, a drag picks the action up.
NUM_PET_ACTION_SLOTS = 10;

function PetActionBar_Update()
  if ( PetHasActionBar() ) then
    PetActionBarFrame:Show();
  else
    PetActionBarFrame:Hide();
    return;
  end
  for i = 1, NUM_PET_ACTION_SLOTS do
    local name = "PetActionButton"..i;
    local icon = getglobal(name.."Icon");
    local button = getglobal(name);
    local action, subtext, texture, isToken, isActive, autoCastAllowed, autoCastEnabled = GetPetActionInfo(i);
    if ( isToken and texture ) then
      texture = getglobal(texture);
    end
    if ( texture ) then
      icon:SetTexture(texture);
      icon:Show();
    else
      icon:Hide();
    end
    if ( isActive ) then
      button:LockHighlight();
    else
      button:UnlockHighlight();
    end
    if ( autoCastEnabled ) then
      getglobal(name.."AutoCast"):SetText("*");
    else
      getglobal(name.."AutoCast"):SetText("");
    end
  end
end

function PetActionBar_OnLoad()
  this:RegisterEvent("PLAYER_PET_CHANGED");
  this:RegisterEvent("PET_BAR_UPDATE");
  this:RegisterEvent("PET_BAR_UPDATE_COOLDOWN");
  this:RegisterEvent("PET_BAR_SHOWGRID");
  this:RegisterEvent("PET_BAR_HIDEGRID");
end

function PetActionBar_OnEvent(event)
  PetActionBar_Update();
end

function PetActionButton_OnLoad()
  this:RegisterForClicks("LeftButtonUp", "RightButtonUp");
  this:RegisterForDrag("LeftButton");
end

function PetActionButton_OnClick()
  if ( arg1 == "RightButton" ) then
    TogglePetAutocast(this:GetID());
  else
    CastPetAction(this:GetID());
  end
end

function PetActionButton_OnDragStart()
  PickupPetAction(this:GetID());
end

function PetActionButton_OnReceiveDrag()
  PickupPetAction(this:GetID());
end
