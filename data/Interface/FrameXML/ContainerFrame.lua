-- The bag windows: frame n shows container n - 1 (the backpack, then the four worn bags), one
-- button per slot with its icon and stack count. A frame follows BAG_UPDATE for its container,
-- opens on BAG_OPEN and closes when its bag goes (BAG_CLOSED).

function ContainerFrame_OnLoad(id)
  this.bag = id;
  this:RegisterEvent("BAG_UPDATE");
  this:RegisterEvent("BAG_OPEN");
  this:RegisterEvent("BAG_CLOSED");
  this:RegisterEvent("ITEM_LOCK_CHANGED");
  this:RegisterEvent("PLAYER_ENTERING_WORLD");
end

function ContainerFrame_Update(frame)
  local bag = frame.bag;
  local size = GetContainerNumSlots(bag);
  local name = frame:GetName();
  if ( bag == 0 ) then
    getglobal(name.."Title"):SetText(GetBagName(0));
  else
    getglobal(name.."Title"):SetText(GetBagName(bag) or "");
  end
  for i = 1, 20 do
    local button = getglobal(name.."Item"..i);
    if ( i > size ) then
      button:Hide();
    else
      button:Show();
      local texture, count = GetContainerItemInfo(bag, i);
      getglobal(name.."Item"..i.."Icon"):SetTexture(texture);
      if ( count and count > 1 ) then
        getglobal(name.."Item"..i.."Count"):SetText(count);
      else
        getglobal(name.."Item"..i.."Count"):SetText("");
      end
    end
  end
end

function ContainerFrame_OnEvent(event)
  if ( event == "BAG_OPEN" ) then
    if ( arg1 == this.bag ) then
      if ( this:IsVisible() ) then
        this:Hide();
      else
        ContainerFrame_Update(this);
        this:Show();
      end
    end
  elseif ( event == "BAG_CLOSED" ) then
    if ( arg1 == this.bag ) then
      this:Hide();
    end
  elseif ( event == "BAG_UPDATE" ) then
    if ( arg1 == this.bag and this:IsVisible() ) then
      ContainerFrame_Update(this);
    end
  elseif ( this:IsVisible() ) then
    ContainerFrame_Update(this);
  end
end

function ContainerFrameItemButton_OnClick(button)
  local bag = this:GetParent().bag;
  if ( button == "RightButton" ) then
    UseContainerItem(bag, this:GetID());
  else
    PickupContainerItem(bag, this:GetID());
  end
end

function ToggleBackpack()
  if ( ContainerFrame1:IsVisible() ) then
    ContainerFrame1:Hide();
  else
    ContainerFrame_Update(ContainerFrame1);
    ContainerFrame1:Show();
  end
end
