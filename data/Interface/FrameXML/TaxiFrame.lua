-- The flight master's map: the map picture, a button on each known node placed at its position,
-- coloured by its kind, and the route lines. A click on a node asks to fly there.

NUM_TAXI_BUTTONS = 64;
TAXI_MAP_SIZE = 320;
TAXI_NODE_COLORS = {
  CURRENT = {0.0, 1.0, 0.0},
  REACHABLE = {1.0, 1.0, 1.0},
  DISTANT = {0.5, 0.5, 0.5},
};

function TaxiFrame_OnLoad()
  this:RegisterEvent("TAXIMAP_OPENED");
  this:RegisterEvent("TAXIMAP_CLOSED");
end

function TaxiFrame_OnEvent(event)
  if ( event == "TAXIMAP_OPENED" ) then
    TaxiFrame_Update();
    this:Show();
  elseif ( event == "TAXIMAP_CLOSED" ) then
    this:Hide();
  end
end

function TaxiFrame_Update()
  TaxiMap:SetTexture(nil);
  SetTaxiMap(TaxiMap);
  TaxiMap:SetTexCoord(TaxiGetTexCoords());
  local count = NumTaxiNodes();
  for i = 1, NUM_TAXI_BUTTONS do
    local button = getglobal("TaxiButton"..i);
    if ( i <= count ) then
      local kind = TaxiNodeGetType(i);
      local x, y = TaxiNodePosition(i);
      button:ClearAllPoints();
      button:SetPoint("CENTER", "TaxiMap", "TOPLEFT", x * TAXI_MAP_SIZE, -y * TAXI_MAP_SIZE);
      local color = TAXI_NODE_COLORS[kind];
      if ( color ) then
        getglobal("TaxiButton"..i.."Icon"):SetVertexColor(color[1], color[2], color[3]);
        button:Show();
      else
        button:Hide();
      end
    else
      button:Hide();
    end
  end
  SetTaxiRoute();
end

function TaxiNode_OnEnter()
  local index = this:GetID();
  GameTooltip:SetOwner(this, "ANCHOR_RIGHT");
  GameTooltip:AddLine(TaxiNodeName(index), 1.0, 1.0, 1.0);
  local cost = TaxiNodeCost(index);
  if ( cost > 0 ) then
    GameTooltip:AddLine(cost, 1.0, 0.82, 0.0);
  end
  GameTooltip:Show();
end
