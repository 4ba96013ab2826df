-- The panel at the top of the screen, above the world: what the interface has loaded.

function GameStatusFrame_Update()
  GameStatusFrameTitle:SetText(WORLD_VIEW_LABEL);
  GameStatusFrameBindings:SetText(string.format(KEYBINDINGS_LOADED, GetNumBindings()));
end

function GameStatusFrame_OnLoad()
  this:RegisterEvent("UPDATE_BINDINGS");
  this:RegisterEvent("PLAYER_TARGET_CHANGED");
  GameStatusFrame_Update();
end

function GameStatusFrame_OnEvent()
  GameStatusFrame_Update();
end
