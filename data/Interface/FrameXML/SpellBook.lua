-- The spell book: twelve slots a page over the spell, ability or pet list, with page arrows and
-- a button that turns to the next list. A click casts the slot's spell (or drops the spell on the
-- cursor there), a right click picks it up.

SPELLS_PER_PAGE = 12;
MAX_SPELL_PAGES = 86;
SPELLBOOK_TYPES = { "spell", "ability", "pet" };
SPELLBOOK_TYPE_INDEX = 1;
SPELLBOOK_PAGE = 1;

function SpellBook_BookType()
  return SPELLBOOK_TYPES[SPELLBOOK_TYPE_INDEX];
end

function SpellBook_Slot(button)
  return button:GetID() + (SPELLBOOK_PAGE - 1) * SPELLS_PER_PAGE;
end

function SpellButton_Update(button)
  local name = button:GetName();
  local slot = SpellBook_Slot(button);
  local bookType = SpellBook_BookType();
  local texture = GetSpellTexture(slot, bookType);
  local icon = getglobal(name.."Icon");
  local spellName, rank = GetSpellName(slot, bookType);
  if ( texture ) then
    icon:SetTexture(texture);
    icon:Show();
  else
    icon:Hide();
  end
  getglobal(name.."SpellName"):SetText(spellName or "");
  getglobal(name.."SubSpellName"):SetText(rank or "");
  if ( IsCurrentCast(slot, bookType) ) then
    button:LockHighlight();
  else
    button:UnlockHighlight();
  end
end

function SpellBookFrame_Update()
  SpellBookTitleText:SetText(SpellBook_BookType());
  SpellBookPageText:SetText(SPELLBOOK_PAGE);
  SpellBookTypeButton:SetText(SpellBook_BookType());
  for i = 1, SPELLS_PER_PAGE do
    SpellButton_Update(getglobal("SpellButton"..i));
  end
end

function SpellBookFrame_OnLoad()
  this:RegisterEvent("SPELLS_CHANGED");
  this:RegisterEvent("CURRENT_SPELL_CAST_CHANGED");
  this:RegisterEvent("SPELL_UPDATE_COOLDOWN");
end

function SpellBookFrame_OnEvent(event)
  if ( this:IsVisible() ) then
    SpellBookFrame_Update();
  end
end

function SpellButton_OnLoad()
  this:RegisterForClicks("LeftButtonUp", "RightButtonUp");
end

function SpellButton_OnEvent(event)
end

function SpellButton_OnClick()
  if ( arg1 == "RightButton" ) then
    PickupSpell(SpellBook_Slot(this), SpellBook_BookType());
  else
    CastSpell(SpellBook_Slot(this), SpellBook_BookType());
  end
  SpellBookFrame_Update();
end

function SpellBook_PrevPage()
  if ( SPELLBOOK_PAGE > 1 ) then
    SPELLBOOK_PAGE = SPELLBOOK_PAGE - 1;
  end
  SpellBookFrame_Update();
end

function SpellBook_NextPage()
  if ( SPELLBOOK_PAGE < MAX_SPELL_PAGES ) then
    SPELLBOOK_PAGE = SPELLBOOK_PAGE + 1;
  end
  SpellBookFrame_Update();
end

function SpellBook_NextType()
  SPELLBOOK_TYPE_INDEX = SPELLBOOK_TYPE_INDEX + 1;
  if ( SPELLBOOK_TYPE_INDEX > 3 or (SPELLBOOK_TYPE_INDEX == 3 and not HasPetSpells()) ) then
    SPELLBOOK_TYPE_INDEX = 1;
  end
  SPELLBOOK_PAGE = 1;
  SpellBookFrame_Update();
end

function ToggleSpellBook()
  if ( SpellBookFrame:IsVisible() ) then
    SpellBookFrame:Hide();
  else
    SpellBookFrame:Show();
  end
end
