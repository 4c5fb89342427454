// qlmpack's PE writer: the resources of an installer added to a program image, as they are
// added to the stub. A program that takes them must still be a program afterwards.
#include <cstdlib>
#include <string>
#include <vector>

#include "peimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  std::vector<PackResource> resources = {
      {ResourceId::Number(kManifestType), ResourceId::Number(1), "<assembly/>"},
      {ResourceId::Named("LUA"), ResourceId::Named("GLOBAL_VAR.LUAC"), std::string(100, 'x')}};
  std::string error;
  if (AddResources(image, std::move(resources), error) && !IsPortableExecutable(image)) {
    std::abort();
  }
  return 0;
}
