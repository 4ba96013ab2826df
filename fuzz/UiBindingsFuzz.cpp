// Key binding input: the first byte picks the reader. Even: the bytes as Interface\Bindings.xml,
// whose commands are then listed, pressed and saved; odd: the bytes as the argument lines of the
// console command "bind" (one per line), then the table is saved and loaded again.
#include "FuzzInterface.h"

#include "Base/Status.h"
#include "Console/ConsoleCommand.h"
#include "Ui/CGUIBindings.h"

#include <string>

namespace {

void Start() {
  FuzzStartFrames();
  ConsoleCommandInitialize();
}

constexpr char XML_BASE[] =
    "<Bindings><Binding name=\"A\">x = 1</Binding><Binding name=\"B\" runOnUp=\"true\">x = 2</Binding></Bindings>";

void Exercise(CGUIBindings* table) {
  for (uint32_t i = 0; i < table->GetNumVisible(); ++i) {
    const KEYCOMMAND* command = table->GetVisible(i);
    table->SetBinding("F1", command->name.c_str());
    table->ProcessKey("F1", 1, true);
    table->ProcessKey("F1", 2, false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  FuzzInputFiles files;
  CStatus        status;
  if (data[0] % 2 == 0) {
    FuzzWriteInput("Bindings.xml", data + 1, size - 1);
    YFileRescanBaseDir();
    CGUIBindings* table = CGUIBindings::Create("Bindings.xml", &status);
    Exercise(table);
    table->Save();
    CGUIBindings::Destroy();
    return 0;
  }
  FuzzWriteInput("Bindings.xml", reinterpret_cast<const uint8_t*>(XML_BASE), sizeof XML_BASE - 1);
  YFileRescanBaseDir();
  CGUIBindings* table = CGUIBindings::Create("Bindings.xml", &status);
  std::string   lines(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t        at = 0;
  while (at <= lines.size()) {
    size_t      end  = lines.find('\n', at);
    std::string line = "bind " + lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
    ConsoleCommandExecute(line.c_str(), 0);
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  Exercise(table);
  table->Save();
  table->Load(false);
  CGUIBindings::Destroy();
  return 0;
}
