-- Run by every fresh script state before anything else.

-- Script errors reach the system's own log through this handler.
function _ERRORMESSAGE(message)
  if message then
    ConsoleErrorMessage = message
  end
end

-- The localised text of a token: the global string of that name, else the token itself.
function GetText(token, gender, count)
  local text = getglobal(token)
  if text then
    return text
  end
  return token
end

-- Plural form index of a count (English rules: 1 is singular).
function GetPluralIndex(count)
  if count == 1 then
    return 0
  end
  return 1
end
