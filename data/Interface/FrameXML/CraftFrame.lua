-- The craft window: the spells of the open craft type, eight rows a page, skill-line headers
-- that collapse and expand, the description and reagents of the selected craft and a button named
-- by the craft type's token.

CRAFTS_DISPLAYED = 8;
CRAFT_REAGENTS_DISPLAYED = 4;
CRAFT_OFFSET = 0;
CraftTypeColor = {
  none = { r = 1.0, g = 1.0, b = 1.0 },
  optimal = { r = 1.0, g = 0.5, b = 0.25 },
  medium = { r = 1.0, g = 1.0, b = 0.0 },
  easy = { r = 0.25, g = 0.75, b = 0.25 },
  trivial = { r = 0.5, g = 0.5, b = 0.5 },
  header = { r = 1.0, g = 0.82, b = 0.0 },
};

function CraftFrame_OnLoad()
  this:RegisterEvent("CRAFT_SHOW");
  this:RegisterEvent("CRAFT_UPDATE");
  this:RegisterEvent("CRAFT_CLOSE");
end

function CraftFrame_OnEvent(event)
  if ( event == "CRAFT_SHOW" ) then
    CRAFT_OFFSET = 0;
    this:Show();
    CraftFrame_Update();
  elseif ( event == "CRAFT_CLOSE" ) then
    this:Hide();
  elseif ( this:IsVisible() ) then
    CraftFrame_Update();
  end
end

function CraftButton_Update(button, index)
  local name, second, third = GetCraftInfo(index);
  if ( not name ) then
    button:Hide();
    return;
  end
  local color;
  if ( second == "header" ) then
    color = CraftTypeColor.header;
    if ( third ) then
      button:SetText("- "..name);
    else
      button:SetText("+ "..name);
    end
  else
    color = CraftTypeColor[third] or CraftTypeColor.none;
    if ( second and second ~= "" ) then
      button:SetText("  "..name.." ("..second..")");
    else
      button:SetText("  "..name);
    end
  end
  button:SetTextColor(color.r, color.g, color.b);
  if ( GetCraftSelectionIndex() == index ) then
    button:LockHighlight();
  else
    button:UnlockHighlight();
  end
  button:Show();
end

function CraftDetail_Update()
  local index = GetCraftSelectionIndex();
  local numReagents = 0;
  if ( index > 0 ) then
    numReagents = GetCraftNumReagents(index);
    CraftDescription:SetText(GetCraftDescription(index) or "");
  else
    CraftDescription:SetText("");
  end
  for i = 1, CRAFT_REAGENTS_DISPLAYED do
    local text = getglobal("CraftReagent"..i);
    if ( i <= numReagents ) then
      local name, texture, required, owned = GetCraftReagentInfo(index, i);
      text:SetText((name or "")..": "..owned.."/"..required);
    else
      text:SetText("");
    end
  end
end

function CraftFrame_Update()
  CraftFrameTitleText:SetText(GetCraftName() or "");
  CraftCreateButton:SetText(getglobal(GetCraftButtonToken()) or GetCraftButtonToken());
  local numCrafts = GetNumCrafts();
  for i = 1, CRAFTS_DISPLAYED do
    local index = i + CRAFT_OFFSET;
    local button = getglobal("Craft"..i);
    if ( index <= numCrafts ) then
      CraftButton_Update(button, index);
    else
      button:Hide();
    end
  end
  CraftDetail_Update();
end

function CraftButton_OnClick()
  local index = this:GetID() + CRAFT_OFFSET;
  local name, second, third = GetCraftInfo(index);
  if ( second == "header" ) then
    if ( third ) then
      CollapseCraftSkillLine(index);
    else
      ExpandCraftSkillLine(index);
    end
  else
    SelectCraft(index);
    CraftFrame_Update();
  end
end

function CraftFrame_Scroll(delta)
  local offset = CRAFT_OFFSET + delta;
  if ( offset < 0 or offset >= GetNumCrafts() ) then
    return;
  end
  CRAFT_OFFSET = offset;
  CraftFrame_Update();
end

function CraftCreateButton_OnClick()
  local index = GetCraftSelectionIndex();
  if ( index > 0 ) then
    DoCraft(index);
  end
end
