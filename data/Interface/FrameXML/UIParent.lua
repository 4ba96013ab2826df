-- The parent of every game window: it hears the world entry and exit.

function UIParent_OnLoad()
  this:RegisterEvent("PLAYER_ENTERING_WORLD");
  this:RegisterEvent("PLAYER_LEAVING_WORLD");
end

function UIParent_OnEvent()
  if event == "PLAYER_ENTERING_WORLD" then
    GameStatusFrame_Update();
  end
end
