#include "measurement/SaveError.h"

const char* SaveErrorText(TSaveErrorCode) {
  // The window has shown this (spelling included) since its first version.
  return "An error occured!";
}
