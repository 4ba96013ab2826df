-- The item text window: the page being read, its material's name and page turning.

function ItemTextFrame_OnLoad()
  this:RegisterEvent("ITEM_TEXT_BEGIN");
  this:RegisterEvent("ITEM_TEXT_TRANSLATION");
  this:RegisterEvent("ITEM_TEXT_READY");
  this:RegisterEvent("ITEM_TEXT_CLOSED");
  ItemTextPrevPageButton:SetText(PREV);
  ItemTextNextPageButton:SetText(NEXT);
end

function ItemTextFrame_OnEvent(event)
  if ( event == "ITEM_TEXT_BEGIN" ) then
    ItemTextTitleText:SetText(ItemTextGetItem() or "");
    ItemTextPageText:SetText("");
    ItemTextFrame:Show();
  elseif ( event == "ITEM_TEXT_READY" ) then
    ItemTextPageText:SetText(ItemTextGetText());
    ItemTextCurrentPage:SetText(string.format(PAGE_NUMBER, ItemTextGetPage()));
    if ( ItemTextGetPage() > 1 ) then ItemTextPrevPageButton:Show(); else ItemTextPrevPageButton:Hide(); end
    if ( ItemTextHasNextPage() ) then ItemTextNextPageButton:Show(); else ItemTextNextPageButton:Hide(); end
    ItemTextFrame:Show();
  elseif ( event == "ITEM_TEXT_CLOSED" ) then
    ItemTextFrame.closing = 1;
    ItemTextFrame:Hide();
    ItemTextFrame.closing = nil;
  end
end

function ItemTextFrame_OnHide()
  if ( not ItemTextFrame.closing ) then
    CloseItemText();
  end
end
