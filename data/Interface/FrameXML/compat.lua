-- Run by every fresh script state before anything else.

-- Every script error comes here: the client writes it to the console and to the interface's log
-- (GlueXML.log for the glue screens) with the file and line it arose at.
function _ERRORMESSAGE(message)
  if ReportScriptError then
    ReportScriptError(message)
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
