-- The player's buff row: sixteen helpful auras and eight harmful ones in the order they came,
-- each with its time left; a right click asks for a helpful aura to be removed.

BUFF_MAX_DISPLAY = 24;
BUFF_HELPFUL_BUTTONS = 16;
BUFF_UPDATE_TIME = 0.2;

function BuffFrame_OnLoad()
  this:RegisterEvent("PLAYER_AURAS_CHANGED");
  this.timer = 0;
end

function BuffFrame_OnEvent(event)
  BuffFrame_Update();
end

function BuffButton_Filter(id)
  if ( id < BUFF_HELPFUL_BUTTONS ) then
    return id, "HELPFUL";
  end
  return id - BUFF_HELPFUL_BUTTONS, "HARMFUL";
end

function BuffFrame_Update()
  for id = 0, BUFF_MAX_DISPLAY - 1 do
    local button = getglobal("BuffButton"..id);
    local buffIndex, untilCancelled = GetPlayerBuff(BuffButton_Filter(id));
    button.buffIndex = buffIndex;
    button.untilCancelled = untilCancelled;
    if ( buffIndex >= 0 ) then
      getglobal("BuffButton"..id.."Icon"):SetTexture(GetPlayerBuffTexture(buffIndex));
      button:Show();
    else
      button:Hide();
    end
  end
  BuffFrame_UpdateTimes();
end

function BuffFrame_UpdateTimes()
  for id = 0, BUFF_MAX_DISPLAY - 1 do
    local button = getglobal("BuffButton"..id);
    local duration = getglobal("BuffButton"..id.."Duration");
    if ( button.buffIndex and button.buffIndex >= 0 and button.untilCancelled == 0 ) then
      duration:SetText(math.ceil(GetPlayerBuffTimeLeft(button.buffIndex)));
    else
      duration:SetText("");
    end
  end
end

function BuffFrame_OnUpdate(elapsed)
  this.timer = this.timer + (elapsed or 0);
  if ( this.timer < BUFF_UPDATE_TIME ) then
    return;
  end
  this.timer = 0;
  BuffFrame_UpdateTimes();
end

function BuffButton_OnLoad()
  this:RegisterForClicks("RightButtonUp");
end

function BuffButton_OnClick()
  if ( this.buffIndex and this:GetID() < BUFF_HELPFUL_BUTTONS ) then
    CancelPlayerBuff(this.buffIndex);
  end
end
