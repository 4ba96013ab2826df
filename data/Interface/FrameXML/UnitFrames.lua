-- The unit frames: the player, the target and the four party members, each with its name, level,
-- health and power. A frame shows while its unit exists; party members out of view are read from
-- the party's records, so their bars keep working at any distance.

local UNIT_FRAME_POWER_COLORS = {
  [0] = { r = 0.00, g = 0.00, b = 1.00 },   -- mana
  [1] = { r = 1.00, g = 0.00, b = 0.00 },   -- rage
  [2] = { r = 1.00, g = 0.50, b = 0.25 },   -- focus
  [3] = { r = 1.00, g = 1.00, b = 0.00 },   -- energy
};

local UNIT_FRAME_UNIT_EVENTS = {
  "UNIT_HEALTH", "UNIT_MAXHEALTH", "UNIT_MANA", "UNIT_RAGE", "UNIT_FOCUS", "UNIT_ENERGY", "UNIT_MAXMANA",
  "UNIT_MAXRAGE", "UNIT_MAXFOCUS", "UNIT_MAXENERGY", "UNIT_LEVEL", "UNIT_DISPLAYPOWER", "UNIT_NAME_UPDATE",
};
local UNIT_FRAME_UNIT_EVENT_COUNT = 13;

function UnitFrame_Update(frame)
  local unit = frame.unit;
  if ( not UnitExists(unit) ) then
    frame:Hide();
    return;
  end
  frame:Show();
  local name = frame:GetName();
  getglobal(name.."Name"):SetText(UnitName(unit));
  local level = UnitLevel(unit);
  if ( level and level > 0 ) then
    getglobal(name.."Level"):SetText(level);
  else
    getglobal(name.."Level"):SetText("");
  end
  local health = getglobal(name.."HealthBar");
  local maxHealth = UnitHealthMax(unit);
  health:SetMinMaxValues(0, maxHealth > 0 and maxHealth or 1);
  health:SetValue(UnitHealth(unit));
  local mana = getglobal(name.."ManaBar");
  local maxMana = UnitManaMax(unit);
  local color = UNIT_FRAME_POWER_COLORS[UnitPowerType(unit)] or UNIT_FRAME_POWER_COLORS[0];
  mana:SetStatusBarColor(color.r, color.g, color.b);
  mana:SetMinMaxValues(0, maxMana > 0 and maxMana or 1);
  mana:SetValue(UnitMana(unit));
  if ( UnitIsDead(unit) or not UnitIsConnected(unit) ) then
    getglobal(name.."Name"):SetTextColor(0.5, 0.5, 0.5);
  else
    getglobal(name.."Name"):SetTextColor(1.0, 0.82, 0.0);
  end
end

function UnitFrame_OnLoad(unit)
  this.unit = unit;
  this:RegisterEvent("PLAYER_ENTERING_WORLD");
  this:RegisterEvent("PLAYER_TARGET_CHANGED");
  this:RegisterEvent("PARTY_MEMBERS_CHANGED");
  this:RegisterEvent("PARTY_MEMBER_ENABLE");
  this:RegisterEvent("PARTY_MEMBER_DISABLE");
  for i = 1, UNIT_FRAME_UNIT_EVENT_COUNT do
    this:RegisterEvent(UNIT_FRAME_UNIT_EVENTS[i]);
  end
  UnitFrame_Update(this);
end

function UnitFrame_OnEvent(event)
  if ( string.sub(event, 1, 5) == "UNIT_" and arg1 ~= this.unit ) then
    return;
  end
  UnitFrame_Update(this);
end
