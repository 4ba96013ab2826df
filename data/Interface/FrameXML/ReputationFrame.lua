-- The reputation window: the factions the player has met, sorted by name, each with its standing
-- level as text and the share of that level it has reached; a click on a faction's war button
-- marks it at war or at peace.
NUM_FACTIONS_DISPLAYED = 12;

function ReputationFrame_Update()
  local count = GetNumFactions();
  for i = 1, NUM_FACTIONS_DISPLAYED do
    local name = "ReputationBar"..i;
    local bar = getglobal(name);
    if ( i <= count ) then
      local faction, level, fraction, atWar = GetFactionInfo(i);
      getglobal(name.."FactionName"):SetText(faction);
      getglobal(name.."FactionStanding"):SetText(getglobal("FACTION_STANDING_LABEL"..level) or level);
      getglobal(name.."Fraction"):SetText(math.floor(fraction * 100).."%");
      if ( atWar ) then
        getglobal(name.."AtWar"):SetText(REPUTATION_AT_WAR);
      else
        getglobal(name.."AtWar"):SetText("");
      end
      bar:Show();
    else
      bar:Hide();
    end
  end
end

function ReputationFrame_OnLoad()
  ReputationFrameTitleText:SetText(REPUTATION);
  this:RegisterEvent("UPDATE_FACTION");
  this:RegisterEvent("PLAYER_ENTERING_WORLD");
end

function ReputationFrame_OnEvent(event)
  if ( this:IsVisible() ) then
    ReputationFrame_Update();
  end
end

function ReputationBar_OnClick()
  FactionToggleAtWar(this:GetID());
  ReputationFrame_Update();
end

function ToggleReputationFrame()
  if ( ReputationFrame:IsVisible() ) then
    ReputationFrame:Hide();
  else
    ReputationFrame:Show();
    ReputationFrame_Update();
  end
end
