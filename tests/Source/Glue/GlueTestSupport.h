// Helpers of the glue tests: a data directory with the compat script, a few glue strings and a
// lean table of contents whose one frame records every glue event; client services that answer
// what the test scripts; the glue interface built over them.
#pragma once

#include "Common/ComponentTestSupport.h"

#include "Glue/CGlueMgr.h"
#include "Glue/CharSelectInfo.h"

#include "Console/ConsoleCommand.h"
#include "Event/EvtApi.h"
#include "Base/Status.h"
#include "Frame/CSimpleModel.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/FrameXML_Factory.h"
#include "ModelFiles.h"
#include "Os/Time.h"
#include "QorServices/ClientServices.h"
#include "Standins/Standins.h"
#include "YReg.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace glue_test {

// ---- client services that answer from the test's script -----------------------------------------
struct Stub {
  // What StubGetStatus reports. It is not used up by reading: the same answer is given until
  // Finish or Run replaces it.
  int32_t                     operation = 0, status = 0, result = 0;
  int                         done      = 0;
  std::string                 text;
  // Changed by the tests alone; neither the Connect nor the DisconnectFromServer stub touches it.
  int                         connected = 0;
  // The answer to the connection check, whatever NetClient pointer is passed, which lets tests
  // hand in nullptr.
  bool                        current   = true;
  // An empty string is reported to the caller as a null pointer, not as "".
  std::string                 account   = "player";
  std::string                 address;
  std::vector<REALM_INFO>     realms;
  std::vector<CHARACTER_INFO> characters;
  int32_t                     nameResult = CHAR_NAME_SUCCESS;
  // Set by the LoadingScreenEnable stub and cleared only when the fixture installs a fresh Stub.
  bool                        loading   = false;
  bool                        busy      = false;
  // Calls in the order they came, as a name or as "Name(arguments)".
  std::vector<std::string>    calls;
  std::vector<uint8_t>        request;

  // Sets a completed answer without calling anybody; the manager learns of it when it next polls
  // in Idle.
  void Finish(int32_t op, int32_t code, int ok, const std::string& t = "") {
    operation = op, status = code, result = ok, done = 1, text = t;
  }
  // Sets an operation that is still going on: done stays 0, so code and t are progress, not an
  // outcome.
  void Run(int32_t op, int32_t code = 0, const std::string& t = "") {
    operation = op, status = code, result = 0, done = 0, text = t;
  }
  // Compares whole strings, so "Connect" does not count "DisconnectFromServer", and
  // "Login(player,)" matches only an empty password.
  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls)
      n += c == call;
    return n;
  }
};

// Being inline, it is one object shared by all sources that include this header, and it also has
// to be global because the service functions below carry no state.
inline Stub s_stub;

inline void Call(const std::string& c) { s_stub.calls.push_back(c); }

// The text buffer may be null, but if given must hold CLIENTSERVICES_STATUS_CHARS characters;
// longer text is cut. The three number pointers are written without a check and must be valid.
inline int StubGetStatus(char* text, int32_t* op, int32_t* status, int32_t* result) {
  if (text)
    snprintf(text, CLIENTSERVICES_STATUS_CHARS, "%s", s_stub.text.c_str());
  *op = s_stub.operation, *status = s_stub.status, *result = s_stub.result;
  return s_stub.done;
}
// Hands out pointers into the stub's own vector, so the callback must not add or remove characters
// during the walk.
inline uint32_t StubEnumCharacters(CHARACTERENUMPROC proc, void* param) {
  for (const CHARACTER_INFO& c : s_stub.characters)
    proc(&c, param);
  return (uint32_t)s_stub.characters.size();
}

// Filled by position, so the entries must stay in the member order of CGLUESERVICES; two
// neighbours with the same signature could be swapped without a compile error. The lambdas capture
// nothing, which is what lets them convert to plain function pointers.
inline const CGLUESERVICES s_stubServices = {
  StubGetStatus,
  [] { Call("Connect"); },
  [](const char* a, const char* p) { Call(std::string("Login(") + a + "," + p + ")"); },
  [] { Call("GetRealmList"); },
  [] { Call("GetCharacters"); },
  [](const void* r) {
    Call("CreateCharacter");
    // Keeps a raw copy of the request's first 57 bytes, so the caller must pass at least that
    // many. The copy stays readable after the caller's object is gone.
    s_stub.request.assign((const uint8_t*)r, (const uint8_t*)r + 57);
  },
  [](uint64_t g) { Call("DeleteCharacter(" + std::to_string(g) + ")"); },
  [](uint64_t g) { Call("LoginCharacter(" + std::to_string(g) + ")"); },
  [] { Call("Cancel"); },
  [] { Call("ClearPendingCallback"); },
  [] { return s_stub.connected; },
  [] {
    Call("DisconnectFromServer");
    return 1;
  },
  [](NetClient*) { return (int)s_stub.current; },
  [] { return s_stub.account.empty() ? (const char*)nullptr : s_stub.account.c_str(); },
  [] { return s_stub.address.c_str(); },
  [] { return (uint32_t)s_stub.realms.size(); },
  [](uint32_t i) { return i < s_stub.realms.size() ? &s_stub.realms[i] : (const REALM_INFO*)nullptr; },
  StubEnumCharacters,
  [](const char*) { return s_stub.nameResult; },
  [] {
    Call("LoadingScreenEnable");
    s_stub.loading = true;
  },
  [] { return s_stub.loading; },
  [] { return s_stub.busy; },
  [](int32_t map, const NQuillan::C3Vector& p) {
    // The x coordinate loses its fraction to keep the text exact: a record from Character, with
    // map 1 and x 10.0, reads "EnterWorld(1,10)".
    Call("EnterWorld(" + std::to_string(map) + "," + std::to_string((int)p.x) + ")");
  },
  [](int a, int b, int c) { Call("LeaveWorld(" + std::to_string(a) + std::to_string(b) + std::to_string(c) + ")"); },
};

// Moves only when a test changes it. TestClock widens it to 64 bits before multiplying, turning
// 1000 into 1000000000; in 32 bits the product would overflow from 4295 on.
inline uint32_t s_clock = 1000;
// The tick count in milliseconds is s_clock.
inline uint64_t TestClock() { return (uint64_t)s_clock * 1000000u; }

// The frame that hears every glue event and writes "EVENT(arg1,arg2);" into the global "events".
inline const char* const RECORDER_XML =
  "<Ui><Frame name=\"Recorder\"><Scripts><OnLoad>"
  "for _, e in {'SET_GLUE_SCREEN','START_GLUE_MUSIC','DISCONNECTED_FROM_SERVER','OPEN_STATUS_DIALOG',"
  "'UPDATE_STATUS_DIALOG','CLOSE_STATUS_DIALOG','CHARACTER_LIST_UPDATE','UPDATE_SELECTED_CHARACTER',"
  "'OPEN_REALM_LIST','UPDATE_SELECTED_RACE','SELECT_LAST_CHARACTER'} do this:RegisterEvent(e) end"
  "</OnLoad><OnEvent>events = (events or '') .. event .. '(' .. (arg1 or '') .. ',' .. (arg2 or '') .. ');'"
  "</OnEvent></Scripts></Frame></Ui>";

// Builds the glue interface anew for each test and takes it down again. Tests set answers in
// s_stub, act through Eval, Run or Idle, then read Events and the noted calls.
class GlueFixture : public component_test::ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    ModelInitialize();
    // Replaces the whole stub, so no answer, flag or noted call passes from one test to the next.
    s_stub  = Stub{};
    s_clock = 1000;
    OsTimeSetMonotonicSource(TestClock);
    // Script errors reach this handler, which keeps the text in the global that Run reads.
    Write("Interface\\FrameXML\\compat.lua", "function _ERRORMESSAGE(m) lasterror = m end");
    Write("Interface\\GlueXML\\GlueStrings.lua",
        "OKAY = 'Okay' CANCEL = 'Cancel' QUEUE_TIME_LEFT = 'About %d min' QUEUE_TIME_LEFT_SECONDS = 'Under a minute' "
        "REALM_LIST_IN_PROGRESS = 'Realms...' CHAR_LIST_RETRIEVING = 'Characters...' ALPHA_BUILD = 'Alpha' "
        "ASSERTIONS_ENABLED_BUILD = 'Assertions' CHAR_NAME_TOO_SHORT = 'Too short' "
        "ACCOUNT_CREATE_URL = 'https://example.org/new'");
    Write("Interface\\GlueXML\\GlueXML.toc", "Interface\\GlueXML\\Recorder.xml\n");
    Write("Interface\\GlueXML\\Recorder.xml", RECORDER_XML);
    // Saved logins would otherwise steer the test: a remembered account, realm and index decide
    // which character is selected.
    YRegSaveString(GLUE_REG_KEY, "AccountName", 0, "");
    YRegSaveString(GLUE_REG_KEY, "LastAccount", 0, "");
    YRegSaveString(GLUE_REG_KEY, "LastRealm", 0, "");
    YRegSaveValue(GLUE_REG_KEY, "LastCharacter", 0, 0);
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    CGlueMgr::SetServices(&s_stubServices);
    CGlueMgr::ClearQueueEstimate();
    CGlueMgr::InitEventNames();
    // Comes last because it builds the interface from the files, factories, services and event
    // names prepared above.
    CGlueMgr::Resume();
  }
  // Suspend has to run while the script engine, the frames and the services still exist; these
  // then go roughly in the reverse order of SetUp.
  void TearDown() override {
    CGlueMgr::Suspend();
    CGlueMgr::SetState(GLUE_IDLE);
    CGlueMgr::SetServices(nullptr);
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    SimpleFrameRegistry_Destroy();
    OsTimeSetMonotonicSource(nullptr);
    ModelDestroy();
    ComponentFixture::TearDown();
  }
  // Model files: scenes with link points 0 and 1 (the character's and the pet's), and models
  // that stand.
  void WriteScene(const std::string& name) {
    MDLGENDESC scene;
    // The first value of each pair is the link number that AttachedAt asks for.
    scene.attachments = {{0, ""}, {1, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), name, scene));
  }
  // ASSERT_TRUE returns from this helper only. The caller goes on, although the failure is
  // recorded.
  void WriteModel(const std::string& name) { ASSERT_TRUE(ModelFileWrite(m_dir.Path(), name, MDLGENDESC())); }
  // The file names of the models at a link point once every model has loaded, each with ";".
  static std::string AttachedAt(HMODEL parent, uint32_t link) {
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(ModelFilesLoadAll());
    std::string names;
    for (const ModelChild& c : ModelChildrenAt(parent, link))
      names += ModelFileName(c.child) + ";";
    return names;
  }
  // A model frame of that name, loaded from a layout file of its own.
  CSimpleModel* ModelFrame(const std::string& name) {
    Write("Interface\\GlueXML\\" + name + ".xml", "<Ui><Model name=\"" + name + "\"/></Ui>");
    CStatus status;
    EXPECT_EQ(FrameXML_LoadFile(("Interface\\GlueXML\\" + name + ".xml").c_str(), &status), 1);
    // Null if no such frame exists or it is not a model frame, so callers check before use.
    return dynamic_cast<CSimpleModel*>(SimpleFrameRegistry_GetFrame(name.c_str(), 0));
  }
  // Writes a file under the data directory (name with "\" separators).
  void Write(std::string name, const std::string& text) {
    for (char& c : name)
      if (c == '\\')
        c = '/';
    std::filesystem::create_directories(std::filesystem::path(m_dir.File(name)).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the rescan below looks for it.
    std::ofstream(m_dir.File(name), std::ios::binary) << text;
    YFileRescanBaseDir();
  }
  // The events recorded since the last call.
  std::string Events() {
    const char* text = nullptr;
    // The text is copied into a string before the global is cleared, as clearing may free what the
    // pointer refers to. The recorder starts again from an empty string when it finds the global
    // nil.
    std::string events = FrameScript_GetGlobalString("events", &text) && text ? text : "";
    FrameScript_ClearGlobal("events");
    return events;
  }
  // Runs script text; "" or the error text.
  std::string Run(const std::string& text) {
    // Removes an older error, which would otherwise be reported for text that ran well.
    FrameScript_ClearGlobal("lasterror");
    FrameScript_ExecuteString(text.c_str(), "test");
    const char* err = nullptr;
    return FrameScript_GetGlobalString("lasterror", &err) && err ? err : "";
  }
  // The results of a script expression, ","-separated ("nil" for nil), or "error: " and the text.
  std::string Eval(const std::string& expression) {
    lua_State* L   = FrameScript_GetContext();
    // The stack height on entry. Both ways out return to it, so repeated calls leave nothing
    // behind.
    int        top = lua_gettop(L);
    // The added "return" lets a comma-separated list of expressions give several results.
    std::string code = "return " + expression;
    // Loading and running each leave one message on the stack when they fail, so one branch serves
    // both. No handler is passed to lua_pcall, so the error comes back here and "lasterror" stays
    // as it was.
    if (luaL_loadbuffer(L, code.c_str(), code.size(), "test") || lua_pcall(L, 0, LUA_MULTRET, 0)) {
      // Copied before lua_settop drops the value that owns the characters.
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_settop(L, top);
      return "error: " + error;
    }
    std::string out;
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      if (i > top + 1)
        out += ",";
      if (lua_isnil(L, i))
        out += "nil";
      else if (lua_isboolean(L, i))
        out += lua_toboolean(L, i) ? "true" : "false";
      else if (lua_type(L, i) == LUA_TNUMBER) {
        // The branch tests lua_type because lua_isnumber also accepts strings that look like
        // numbers. The format prints whole values without a decimal point: 5 gives "5", not "5.0".
        char number[32];
        snprintf(number, sizeof number, "%.14g", lua_tonumber(L, i));
        out += number;
      } else
        out += lua_tostring(L, i) ? lua_tostring(L, i) : "?";
    }
    lua_settop(L, top);
    return out;
  }
  // One pass of the manager, in which it polls the stub's status.
  void Idle() { CGlueMgr::Idle(nullptr, nullptr); }
};

inline CHARACTER_INFO Character(uint64_t guid, const char* name, uint8_t race = 1, uint8_t classId = 1,
                                uint8_t sex = 0, uint8_t level = 5) {
  // Zeroed first, so a record has no guild, pet or items until a test adds them.
  CHARACTER_INFO c{};
  c.guid = guid;
  snprintf(c.name, sizeof c.name, "%s", name);
  c.race = race, c.classId = classId, c.sex = sex, c.level = level;
  // Zone 12 is the area row "Vale" of the character list tests; the default race and class match
  // their rows with ID 1.
  c.map = 1, c.zone = 12;
  c.position[0] = 10.0f;
  return c;
}

}  // namespace glue_test
