-- The trade window: the player's eight slots and offered money on the left, the partner's on the
-- right, and the accept marks. A click on one of the player's slots puts the cursor's item or
-- money into the trade; hiding the window cancels the trade.

TRADE_SLOTS = 8;

function TradeFrame_SetSlot(prefix, i, name, texture, count)
  getglobal(prefix..i.."Icon"):SetTexture(texture);
  getglobal(prefix..i.."Name"):SetText(name or "");
  if ( count and count > 1 ) then
    getglobal(prefix..i.."Count"):SetText(count);
  else
    getglobal(prefix..i.."Count"):SetText("");
  end
end

function TradeFrame_UpdatePlayerItem(i)
  local name, texture, count = GetTradePlayerItemInfo(i);
  TradeFrame_SetSlot("TradePlayerItem", i, name, texture, count);
end

function TradeFrame_UpdateTargetItem(i)
  local name, texture, count = GetTradeTargetItemInfo(i);
  TradeFrame_SetSlot("TradeRecipientItem", i, name, texture, count);
end

function TradeFrame_UpdateMoney()
  TradeFramePlayerMoney:SetText(GetPlayerTradeMoney());
  TradeFrameRecipientMoney:SetText(GetTargetTradeMoney());
end

function TradeFrame_Update()
  for i = 1, TRADE_SLOTS do
    TradeFrame_UpdatePlayerItem(i);
    TradeFrame_UpdateTargetItem(i);
  end
  TradeFrame_UpdateMoney();
  TradeFramePlayerAccept:SetText("");
  TradeFrameRecipientAccept:SetText("");
end

function TradeFrame_OnLoad()
  this:RegisterEvent("TRADE_SHOW");
  this:RegisterEvent("TRADE_CLOSED");
  this:RegisterEvent("TRADE_UPDATE");
  this:RegisterEvent("TRADE_REQUEST_CANCEL");
  this:RegisterEvent("TRADE_PLAYER_ITEM_CHANGED");
  this:RegisterEvent("TRADE_TARGET_ITEM_CHANGED");
  this:RegisterEvent("TRADE_ACCEPT_UPDATE");
  this:RegisterEvent("TRADE_MONEY_CHANGED");
  this:RegisterEvent("PLAYER_TRADE_MONEY");
end

function TradeFrame_OnEvent(event)
  if ( event == "TRADE_SHOW" ) then
    if ( this:IsVisible() ) then
      TradeFrame_Update();
    else
      this:Show();
    end
  elseif ( event == "TRADE_CLOSED" or event == "TRADE_REQUEST_CANCEL" ) then
    TRADE_FRAME_CLOSED = 1;
    this:Hide();
    TRADE_FRAME_CLOSED = nil;
  elseif ( not this:IsVisible() ) then
    return;
  elseif ( event == "TRADE_PLAYER_ITEM_CHANGED" and arg1 and arg1 > 0 ) then
    TradeFrame_UpdatePlayerItem(arg1);
  elseif ( event == "TRADE_TARGET_ITEM_CHANGED" and arg1 and arg1 > 0 ) then
    TradeFrame_UpdateTargetItem(arg1);
  elseif ( event == "TRADE_ACCEPT_UPDATE" ) then
    if ( arg1 == 1 ) then TradeFramePlayerAccept:SetText("+") else TradeFramePlayerAccept:SetText("") end
    if ( arg2 == 1 ) then TradeFrameRecipientAccept:SetText("+") else TradeFrameRecipientAccept:SetText("") end
  elseif ( event == "TRADE_MONEY_CHANGED" or event == "PLAYER_TRADE_MONEY" ) then
    TradeFrame_UpdateMoney();
  else
    TradeFrame_Update();
  end
end

-- Hidden by the player: the trade is cancelled; hidden because it closed: nothing more is sent.
function TradeFrame_OnHide()
  if ( not TRADE_FRAME_CLOSED ) then
    CloseTrade();
  end
end
