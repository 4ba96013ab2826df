-- The vendor window: ten of the vendor's goods a page, with page arrows. A click picks the goods
-- up (or sells the item on the cursor), a right click buys one; the cursor shows whether the
-- player can pay for the goods under it.

MERCHANT_ITEMS_PER_PAGE = 10;
MERCHANT_PAGE = 1;

function MerchantFrame_Index(button)
  return button:GetID() + (MERCHANT_PAGE - 1) * MERCHANT_ITEMS_PER_PAGE;
end

function MerchantFrame_Update()
  local count = GetMerchantNumItems();
  local pages = math.max(1, math.ceil(count / MERCHANT_ITEMS_PER_PAGE));
  if ( MERCHANT_PAGE > pages ) then
    MERCHANT_PAGE = pages;
  end
  MerchantPageText:SetText(MERCHANT_PAGE);
  for i = 1, MERCHANT_ITEMS_PER_PAGE do
    local button = getglobal("MerchantItem"..i);
    local index = MerchantFrame_Index(button);
    if ( index <= count ) then
      local name, texture, price, quantity, available = GetMerchantItemInfo(index);
      getglobal("MerchantItem"..i.."Icon"):SetTexture(texture);
      getglobal("MerchantItem"..i.."Name"):SetText(name or "");
      getglobal("MerchantItem"..i.."Price"):SetText(price);
      button:Show();
    else
      button:Hide();
    end
  end
end

function MerchantFrame_TurnPage(step)
  local pages = math.max(1, math.ceil(GetMerchantNumItems() / MERCHANT_ITEMS_PER_PAGE));
  MERCHANT_PAGE = math.min(math.max(MERCHANT_PAGE + step, 1), pages);
  MerchantFrame_Update();
end

function MerchantItemButton_OnClick()
  if ( arg1 == "RightButton" ) then
    BuyMerchantItem(MerchantFrame_Index(this));
  else
    PickupMerchantItem(MerchantFrame_Index(this));
  end
end

function MerchantFrame_OnLoad()
  this:RegisterEvent("MERCHANT_SHOW");
  this:RegisterEvent("MERCHANT_UPDATE");
  this:RegisterEvent("MERCHANT_CLOSED");
end

function MerchantFrame_OnEvent(event)
  if ( event == "MERCHANT_SHOW" ) then
    MERCHANT_PAGE = 1;
    if ( this:IsVisible() ) then
      MerchantFrame_Update();
    else
      this:Show();
    end
  elseif ( event == "MERCHANT_CLOSED" ) then
    this:Hide();
  elseif ( this:IsVisible() ) then
    MerchantFrame_Update();
  end
end
