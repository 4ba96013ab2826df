// The glue interface as it ships in data/Interface: it loads without a message or a script error,
// every function its handlers and scripts call exists once it has loaded, every texture it names
// is one the glue texture writer makes, and the login screen works from the keyboard.
#include "Source/Glue/GlueTestSupport.h"

#include "Frame/CSimpleTop.h"
#include "Gxu/IGxuFont.h"
#include "FrameXML/XMLTree.h"
#include "YLog.h"

#include "tools/gluetex/GlueTex.h"

#include <cctype>
#include <set>
#include <sstream>

using namespace glue_test;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t KEY_ESCAPE = 512, KEY_ENTER = 513, KEY_TAB = 515;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game path of a file under data/ ("Interface\GlueXML\X.xml") as a path on disk.
fs::path DataFile(std::string name) {
  for (char& c : name)
    if (c == '\\')
      c = '/';
  return fs::path(TestDataDir()) / name;
}

// The layout files of the shipped table of contents, in order.
std::vector<std::string> TocFiles() {
  std::istringstream toc(ReadText(DataFile(GLUE_TOC)));
  std::vector<std::string> files;
  for (std::string token; toc >> token;)
    if (token[0] != '#')
      files.push_back(token);
  return files;
}

// Calls every node of a tree, depth first.
template <class F>
void Walk(const XMLNode* node, const F& visit) {
  visit(node);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    Walk(child, visit);
}

struct ScriptText {
  std::string where;
  std::string text;
};

// The script source of the shipped glue: the bodies of Script elements, the files they name, and
// every handler under a Scripts element.
std::vector<ScriptText> ShippedScripts() {
  std::vector<ScriptText> scripts;
  for (const std::string& file : TocFiles()) {
    std::string xml  = ReadText(DataFile(file));
    XMLTree*    tree = XMLTree_Parse(xml.data(), xml.size());
    EXPECT_NE(tree, nullptr) << file;
    if (!tree)
      continue;
    Walk(tree->GetRoot(), [&](const XMLNode* node) {
      const XMLNode* parent = node->GetParent();
      bool handler = parent && !YStrCmpI(parent->GetName(), "Scripts", YSTR_NOBOUND);
      bool script  = !YStrCmpI(node->GetName(), "Script", YSTR_NOBOUND);
      if ((handler || script) && node->GetText())
        scripts.push_back({file + " " + node->GetName(), node->GetText()});
      if (const char* lua = script ? node->GetAttributeByName("file") : nullptr)
        scripts.push_back({lua, ReadText(DataFile(lua))});
    });
    XMLTree_Free(tree);
  }
  return scripts;
}

// The global names a script calls: identifiers followed by "(" that are not methods or fields
// ("a:b(", "a.b(") and not keywords; comments and string literals are skipped.
std::set<std::string> CalledNames(const std::string& text) {
  static const std::set<std::string> keywords = {"and", "elseif", "function", "if", "in", "not", "or",
                                                 "return", "until", "while"};
  std::set<std::string> names;
  char                  before = 0;   // the last character that is not a space
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      i = text.find('\n', i);
      i = i == std::string::npos ? text.size() : i;
      continue;
    }
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i)
        i += text[i] == '\\';
      ++i;
      before = c;
      continue;
    }
    if (!isalpha((unsigned char)c) && c != '_') {
      if (!isspace((unsigned char)c))
        before = c;
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && (isalnum((unsigned char)text[i]) || text[i] == '_'))
      ++i;
    std::string name = text.substr(start, i - start);
    size_t      next = text.find_first_not_of(" \t\r\n", i);
    if (next != std::string::npos && text[next] == '(' && before != '.' && before != ':' && !keywords.count(name))
      names.insert(name);
    before = 'a';
  }
  return names;
}

class GlueXMLTest : public GlueFixture {
protected:
  void TearDown() override {
    CGlueMgr::Suspend();   // the frames hold fonts
    if (m_fonts)
      GxuFontShutdown();
    GlueFixture::TearDown();
  }
  // The glue interface built again from the shipped files, script errors of the build gathered
  // in the global "loadErrors" and the load messages in the data directory's GlueXML.log.
  void LoadShipped() {
    CGlueMgr::Suspend();
    fs::copy(fs::path(TestDataDir()) / "Interface", m_dir.File("Interface"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(m_dir.File("Interface/FrameXML/compat.lua"), std::ios::app)
        << "\nfunction _ERRORMESSAGE(m) loadErrors = (loadErrors or '') .. m .. '\\n' end\n";
    fs::create_directories(m_dir.File("Fonts"));
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.File("Fonts/FRIZQT__.TTF"));
    YFileRescanBaseDir();
    GxuFontInitialize();
    m_fonts = true;
    YLogSetDirectory((m_dir.Path() + "/").c_str());
    CGlueMgr::Resume();
    YLogSetDirectory("");
  }
  std::string LoadLog() { return ReadText(m_dir.File(GLUE_LOG)); }
  std::string Errors() { return Eval("loadErrors or ''"); }
  void Key(uint32_t key) {
    EvtKeyData event{key, 0, 0, 0};
    CSimpleTop::s_instance->OnKeyDown(event);
    CSimpleTop::s_instance->OnKeyUp(event);
    Update();
  }
  void Type(const std::string& text) {
    for (char c : text)
      CSimpleTop::s_instance->OnChar(EvtCharData{(uint32_t)c, 0, 0});
    Update();
  }
  void Update() { CSimpleTop::s_instance->OnLayerUpdate(0.01f); }
  static bool IsFunction(const std::string& name) {
    lua_State* L = FrameScript_GetContext();
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    bool function = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return function;
  }

  bool m_fonts = false;
};

TEST_F(GlueXMLTest, TheShippedInterfaceLoadsWithoutAMessage) {
  LoadShipped();
  EXPECT_EQ(LoadLog(), "");
  EXPECT_EQ(Errors(), "");
  for (const char* frame : {"GlueParent", "StatusDialog", "AccountLogin", "RealmList", "CharacterSelect",
                            "CharacterCreate"})
    EXPECT_NE(SimpleFrameRegistry_GetFrame(frame, 0), nullptr) << frame;
}

TEST_F(GlueXMLTest, EveryFunctionTheScriptsCallIsDefined) {
  LoadShipped();
  std::vector<ScriptText> scripts = ShippedScripts();
  ASSERT_GT(scripts.size(), 20u);
  size_t handlers = 0;
  for (const ScriptText& script : scripts) {
    handlers += script.where.find(" On") != std::string::npos;
    for (const std::string& name : CalledNames(script.text))
      EXPECT_TRUE(IsFunction(name)) << name << " called in " << script.where;
  }
  EXPECT_GT(handlers, 40u);   // OnClick, OnLoad, OnShow, the edit boxes' and the dialogs' keys
}

TEST_F(GlueXMLTest, EveryTextureTheLayoutsNameIsWritten) {
  size_t             count   = 0;
  const GLUETEXTURE* written = GlueTexList(&count);
  auto               isWritten = [&](std::string name) {
    for (const char* ext : {".tga", ".blp"})
      if (name.size() > 4 && !YStrCmpI(name.c_str() + name.size() - 4, ext, YSTR_NOBOUND))
        name.resize(name.size() - 4);
    for (size_t i = 0; i < count; ++i)
      if (!YStrCmpI((name + ".tga").c_str(), written[i].name, YSTR_NOBOUND))
        return true;
    return false;
  };
  size_t named = 0;
  for (const std::string& file : TocFiles()) {
    std::string xml  = ReadText(DataFile(file));
    XMLTree*    tree = XMLTree_Parse(xml.data(), xml.size());
    ASSERT_NE(tree, nullptr) << file;
    Walk(tree->GetRoot(), [&](const XMLNode* node) {
      for (const char* attribute : {"file", "bgFile", "edgeFile"}) {
        const char* value = node->GetAttributeByName(attribute);
        if (!value || !YStrCmpI(node->GetName(), "Script", YSTR_NOBOUND))
          continue;
        ++named;
        EXPECT_TRUE(isWritten(value)) << value << " in " << file;
      }
    });
    XMLTree_Free(tree);
  }
  EXPECT_GT(named, 8u);
}

// The account box takes the typing, Tab moves to the password box, Enter logs in and opens the
// status dialog, Escape on the dialog cancels the login and closes it.
TEST_F(GlueXMLTest, TheLoginScreenWorksFromTheKeyboard) {
  LoadShipped();
  CGlueMgr::SetScreen("login");
  Update();
  EXPECT_EQ(Eval("AccountLogin:IsShown(), AccountLoginLoginButton:IsEnabled()"), "1,0");
  Type("player");
  Key(KEY_TAB);
  Type("secret");
  EXPECT_EQ(Eval("AccountLoginAccountEdit:GetText(), AccountLoginPasswordEdit:GetText()"), "player,secret");
  EXPECT_EQ(Eval("AccountLoginLoginButton:IsEnabled()"), "1");
  Key(KEY_TAB);
  Type("!");
  EXPECT_EQ(Eval("AccountLoginAccountEdit:GetText()"), "player!");

  Key(KEY_ENTER);
  EXPECT_EQ(s_stub.Count("Connect"), 1u);
  EXPECT_EQ(Eval("StatusDialog:IsShown(), StatusDialogText:GetText(), AccountLoginPasswordEdit:GetText()"),
            "1,Connecting...,");
  Type("typed under the dialog");
  EXPECT_EQ(Eval("AccountLoginAccountEdit:GetText()"), "player!");
  Key(KEY_ESCAPE);
  EXPECT_EQ(s_stub.Count("Cancel"), 1u);
  EXPECT_EQ(Eval("StatusDialog:IsShown()"), "nil");
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  EXPECT_EQ(Errors(), "");
}

TEST_F(GlueXMLTest, TheAccountBoxHoldsTheLastAccount) {
  YRegSaveString(GLUE_REG_KEY, "AccountName", 0, "hero");
  LoadShipped();
  CGlueMgr::SetScreen("login");
  Update();
  Type("pw");   // the password box has the focus
  EXPECT_EQ(Eval("AccountLoginAccountEdit:GetText(), AccountLoginPasswordEdit:GetText()"), "hero,pw");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
