-- The lines at the top of the screen: game errors in red, notices in yellow, system messages in
-- their own colour.

function UIErrorsFrame_OnLoad()
  this:RegisterEvent("SYSMSG");
  this:RegisterEvent("UI_ERROR_MESSAGE");
  this:RegisterEvent("UI_INFO_MESSAGE");
end

function UIErrorsFrame_OnEvent()
  if event == "SYSMSG" then
    this:AddMessage(arg1, arg2, arg3, arg4, 1.0, 5);
  elseif event == "UI_INFO_MESSAGE" then
    this:AddMessage(arg1, 1.0, 1.0, 0.0, 1.0, 5);
  elseif event == "UI_ERROR_MESSAGE" then
    this:AddMessage(arg1, 1.0, 0.1, 0.1, 1.0, 5);
  end
end
