-- The one frame that hears every glue event: it shows the screens and drives the status dialog.

GLUE_SCREENS = {
  login      = "AccountLogin",
  realmlist  = "RealmList",
  charselect = "CharacterSelect",
  charcreate = "CharacterCreate",
};

function SetGlueScreen(name)
  local shown = nil;
  for key, frameName in GLUE_SCREENS do
    local frame = getglobal(frameName);
    if frame then
      if key == name then
        frame:Show();
        shown = 1;
      else
        frame:Hide();
      end
    end
  end
  if shown then
    SetCurrentScreen(name);
  end
end

-- Shows or hides the gold bar of a list entry (GlueListButtonTemplate).
function GlueList_Select(button, selected)
  local bar = getglobal(button:GetName() .. "Selected");
  if selected then
    bar:Show();
  else
    bar:Hide();
  end
end

-- Enables or disables a button.
function GlueButton_SetEnabled(button, enabled)
  if enabled then
    button:Enable();
  else
    button:Disable();
  end
end

function GlueParent_OnLoad()
  this:RegisterEvent("SET_GLUE_SCREEN");
  this:RegisterEvent("START_GLUE_MUSIC");
  this:RegisterEvent("DISCONNECTED_FROM_SERVER");
  this:RegisterEvent("OPEN_STATUS_DIALOG");
  this:RegisterEvent("UPDATE_STATUS_DIALOG");
  this:RegisterEvent("CLOSE_STATUS_DIALOG");
  this:RegisterEvent("CHARACTER_LIST_UPDATE");
  this:RegisterEvent("UPDATE_SELECTED_CHARACTER");
  this:RegisterEvent("OPEN_REALM_LIST");
  this:RegisterEvent("UPDATE_SELECTED_RACE");
  this:RegisterEvent("SELECT_LAST_CHARACTER");
end

function GlueParent_OnEvent()
  if event == "SET_GLUE_SCREEN" then
    SetGlueScreen(arg1);
  elseif event == "DISCONNECTED_FROM_SERVER" then
    StatusDialog_Open("OKAY", RESPONSE_DISCONNECTED);
    SetGlueScreen("login");
  elseif event == "OPEN_STATUS_DIALOG" then
    StatusDialog_Open(arg1, arg2);
  elseif event == "UPDATE_STATUS_DIALOG" then
    StatusDialog_Update(arg1);
  elseif event == "CLOSE_STATUS_DIALOG" then
    StatusDialog:Hide();
  elseif event == "OPEN_REALM_LIST" then
    SetGlueScreen("realmlist");
  elseif event == "CHARACTER_LIST_UPDATE" then
    CharacterSelect_OnListUpdate();
  elseif event == "UPDATE_SELECTED_CHARACTER" then
    CharacterSelect_UpdateSelection(arg1);
  elseif event == "SELECT_LAST_CHARACTER" then
    CharacterSelect_SelectLast = 1;
  end
end
