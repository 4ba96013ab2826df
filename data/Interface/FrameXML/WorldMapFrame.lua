-- The world map: twelve tiles of the shown map's texture, the landmarks of the view, the player's
-- position, the area under the cursor, and clicks that zoom in (or, with ctrl or on a zone,
-- ask to be moved to the nearest safe location).

NUM_WORLDMAP_DETAIL_TILES = 12;
NUM_WORLDMAP_POIS = 32;
WORLDMAP_POI_TEXTURE_COLUMNS = 8;

function ToggleWorldMap()
  if ( WorldMapFrame:IsVisible() ) then
    WorldMapFrame:Hide();
  else
    WorldMapFrame:Show();
  end
end

function WorldMapFrame_OnLoad()
  this:RegisterEvent("WORLD_MAP_UPDATE");
  this:RegisterEvent("CLOSE_WORLD_MAP");
end

function WorldMapFrame_OnEvent(event)
  if ( event == "WORLD_MAP_UPDATE" ) then
    -- A hidden map loads no textures; showing it sets the zone and updates.
    if ( this:IsVisible() ) then
      WorldMapFrame_Update();
    end
  elseif ( event == "CLOSE_WORLD_MAP" ) then
    this:Hide();
  end
end

function WorldMapFrame_Update()
  local name = GetMapInfo();
  if ( not name ) then
    name = "World";
  end
  for i = 1, NUM_WORLDMAP_DETAIL_TILES do
    getglobal("WorldMapDetailTile"..i):SetTexture("Interface\\WorldMap\\"..name.."\\"..name..i);
  end
  local count = GetNumMapLandmarks();
  local width = WorldMapDetailFrame:GetWidth();
  local height = WorldMapDetailFrame:GetHeight();
  for i = 1, NUM_WORLDMAP_POIS do
    local button = getglobal("WorldMapFramePOI"..i);
    if ( i <= count ) then
      local label, texture, x, y = GetMapLandmarkInfo(i);
      local column = math.fmod(texture, WORLDMAP_POI_TEXTURE_COLUMNS);
      local row = math.floor(texture / WORLDMAP_POI_TEXTURE_COLUMNS);
      getglobal("WorldMapFramePOI"..i.."Texture"):SetTexCoord(column / 8, (column + 1) / 8, row / 8, (row + 1) / 8);
      button.name = label;
      button:ClearAllPoints();
      button:SetPoint("CENTER", "WorldMapDetailFrame", "TOPLEFT", x * width, -y * height);
      button:Show();
    else
      button:Hide();
    end
  end
end

-- The cursor as fractions of the map, from its top left corner.
function WorldMapButton_CursorPosition()
  local x, y = GetCursorPosition();
  local cx, cy = WorldMapDetailFrame:GetCenter();
  local width = WorldMapDetailFrame:GetWidth();
  local height = WorldMapDetailFrame:GetHeight();
  if ( not cx or width == 0 or height == 0 ) then
    return 0, 0;
  end
  return (x - (cx - width / 2)) / width, ((cy + height / 2) - y) / height;
end

function WorldMapButton_OnClick()
  local x, y = WorldMapButton_CursorPosition();
  ProcessMapClick(x, y);
end

function WorldMapButton_OnUpdate()
  local x, y = WorldMapButton_CursorPosition();
  local name = UpdateMapHighlight(x, y);
  WorldMapFrameAreaLabel:SetText(name or "");
  local px, py = GetPlayerMapPosition("player");
  if ( px == 0 and py == 0 ) then
    WorldMapPlayer:Hide();
  else
    WorldMapPlayer:ClearAllPoints();
    WorldMapPlayer:SetPoint("CENTER", "WorldMapDetailFrame", "TOPLEFT",
                            px * WorldMapDetailFrame:GetWidth(), -py * WorldMapDetailFrame:GetHeight());
    WorldMapPlayer:Show();
  end
end

function WorldMapZoomOutButton_OnClick()
  local zone = GetCurrentMapZone();
  if ( zone > 0 ) then
    SetMapZoom(GetCurrentMapContinent());
  else
    SetMapZoom(0);
  end
end

function WorldMapPOI_OnEnter()
  if ( this.name ) then
    GameTooltip:SetOwner(this, "ANCHOR_RIGHT");
    GameTooltip:SetText(this.name);
    GameTooltip:Show();
  end
end
