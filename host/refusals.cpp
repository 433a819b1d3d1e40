// Counting what plug-ins ask the host to make, and refusing chosen requests as a host out of memory would.
#include "internal.h"

namespace host {
namespace {
int gRequests[kRequestCount];
// The request number (counted since load) from which, or at which, a kind is refused; 0: none.
int gRefusedAt[kRequestCount];
RefuseMode gMode[kRequestCount];
}  // namespace

const char* RequestName(Request request) {
  static const char* const names[kRequestCount] = {
      "newPicture",          "newMemoryBlock",          "PtrToMemoryBlock",
      "PluginNewInstance",   "REALBuildString",         "REALConvertString",
      "FolderItemFromPath",  "REALBuildPictureFromDIB", "pluginPictureGraphicsGetter",
      "REALGetPictureMask (created)",
  };
  return request >= 0 && request < kRequestCount ? names[request] : "?";
}

void Refuse(Request request, int n, RefuseMode mode) {
  if (request < 0 || request >= kRequestCount) return;
  gRefusedAt[request] = n > 0 ? gRequests[request] + n : 0;
  gMode[request] = mode;
}

void RefuseNothing() {
  for (int& at : gRefusedAt) at = 0;
}

int Requests(Request request) { return request >= 0 && request < kRequestCount ? gRequests[request] : 0; }

bool Refused(Request request) {
  int number = ++gRequests[request];
  int at = gRefusedAt[request];
  if (!at) return false;
  return gMode[request] == kFromNth ? number >= at : number == at;
}

void FailPicturesAfter(int count) { Refuse(kNewPictureRequest, count < 0 ? 0 : count + 1, kFromNth); }

}  // namespace host
