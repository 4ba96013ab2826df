-- The main action bar: twelve buttons over one page of the 120 action slots. The page arrows
-- and the bonus bar of the current shapeshift form choose the page; each button shows its
-- slot's icon and count, dims while it cannot be used, and casts, drags and drops through the
-- action functions.

NUM_ACTIONBAR_BUTTONS = 12;
NUM_ACTIONBAR_PAGES = 6;
CURRENT_ACTIONBAR_PAGE = 1;

function ActionButton_GetSlot(button)
  local offset = GetBonusBarOffset();
  if ( CURRENT_ACTIONBAR_PAGE == 1 and offset > 0 ) then
    return button:GetID() + (NUM_ACTIONBAR_PAGES + offset - 1) * NUM_ACTIONBAR_BUTTONS;
  end
  return button:GetID() + (CURRENT_ACTIONBAR_PAGE - 1) * NUM_ACTIONBAR_BUTTONS;
end

function ActionButton_UpdateUsable(button)
  local name = button:GetName();
  local usable, noPower = IsUsableAction(ActionButton_GetSlot(button));
  local icon = getglobal(name.."Icon");
  if ( usable ) then
    icon:SetVertexColor(1.0, 1.0, 1.0);
  elseif ( noPower ) then
    icon:SetVertexColor(0.5, 0.5, 1.0);
  else
    icon:SetVertexColor(0.4, 0.4, 0.4);
  end
end

function ActionButton_Update(button)
  local name = button:GetName();
  local slot = ActionButton_GetSlot(button);
  local icon = getglobal(name.."Icon");
  local texture = GetActionTexture(slot);
  if ( texture ) then
    icon:SetTexture(texture);
    icon:Show();
  else
    icon:Hide();
  end
  local count = GetActionCount(slot);
  if ( count > 1 ) then
    getglobal(name.."Count"):SetText(count);
  else
    getglobal(name.."Count"):SetText("");
  end
  if ( IsCurrentAction(slot) ) then
    button:LockHighlight();
  else
    button:UnlockHighlight();
  end
  ActionButton_UpdateUsable(button);
end

function ActionButton_OnLoad()
  this:RegisterForClicks("LeftButtonUp", "RightButtonUp");
  this:RegisterEvent("PLAYER_ENTERING_WORLD");
  this:RegisterEvent("ACTIONBAR_SLOT_CHANGED");
  this:RegisterEvent("ACTIONBAR_PAGE_CHANGED");
  this:RegisterEvent("ACTIONBAR_UPDATE_STATE");
  this:RegisterEvent("ACTIONBAR_UPDATE_USABLE");
  this:RegisterEvent("ACTIONBAR_UPDATE_COOLDOWN");
  this:RegisterEvent("UPDATE_BONUS_ACTIONBAR");
  this:RegisterEvent("UNIT_MANA");
  this:RegisterEvent("UNIT_RAGE");
  this:RegisterEvent("UNIT_ENERGY");
end

function ActionButton_OnEvent(event)
  if ( event == "ACTIONBAR_SLOT_CHANGED" ) then
    local slot = ActionButton_GetSlot(this);
    if ( arg1 and arg1 ~= slot and arg1 ~= ""..slot ) then
      return;
    end
    ActionButton_Update(this);
  elseif ( event == "UNIT_MANA" or event == "UNIT_RAGE" or event == "UNIT_ENERGY" or
           event == "ACTIONBAR_UPDATE_USABLE" ) then
    ActionButton_UpdateUsable(this);
  else
    ActionButton_Update(this);
  end
end

function ActionButton_OnClick()
  if ( arg1 == "RightButton" ) then
    PickupAction(ActionButton_GetSlot(this));
  else
    UseAction(ActionButton_GetSlot(this), 1);
  end
  ActionButton_Update(this);
end

function ActionBar_SetPage(page)
  if ( page < 1 ) then
    page = NUM_ACTIONBAR_PAGES;
  elseif ( page > NUM_ACTIONBAR_PAGES ) then
    page = 1;
  end
  CURRENT_ACTIONBAR_PAGE = page;
  ActionBarPageNumber:SetText(page);
  ChangeActionBarPage();
end

function ActionBar_PageUp()
  ActionBar_SetPage(CURRENT_ACTIONBAR_PAGE + 1);
end

function ActionBar_PageDown()
  ActionBar_SetPage(CURRENT_ACTIONBAR_PAGE - 1);
end
