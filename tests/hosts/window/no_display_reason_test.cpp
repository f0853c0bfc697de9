// The line the player reads when no display could be had: it names what the environment
// points at, or that it points nowhere, and SDL's words only beside a driver asked for.
#include "hosts/window/no_display_reason.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

std::map<std::string, std::string> environment;

const char* LookUp(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

struct ReasonCase {
  const char* name;
  std::map<std::string, std::string> environment;
  const char* sdlError;
  std::string expected;  // between the parentheses
};

const ReasonCase reasonCases[] = {
    {"NothingSet", {}, "x11 not available", "neither DISPLAY nor WAYLAND_DISPLAY names a display"},
    {"EmptyNamesCountAsUnset",
     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
     "x11 not available",
     "neither DISPLAY nor WAYLAND_DISPLAY names a display"},
    {"XDisplayNobodyServes",
     {{"DISPLAY", ":4321"}},
     "x11 not available",
     "DISPLAY is :4321, but no X server answers there"},
    {"WaylandDisplayNobodyServes",
     {{"WAYLAND_DISPLAY", "wayland-9"}},
     nullptr,
     "WAYLAND_DISPLAY is wayland-9, but no Wayland compositor answers there"},
    {"BothNamedBothSaid",
     {{"DISPLAY", ":7"}, {"WAYLAND_DISPLAY", "wayland-9"}},
     nullptr,
     "DISPLAY is :7, but no X server answers there; WAYLAND_DISPLAY is wayland-9, but no "
     "Wayland compositor answers there"},
    {"NamedDriverGivesSdlsWords",
     {{"DISPLAY", ":7"}, {"SDL_VIDEODRIVER", "kmsdrm"}},
     "kmsdrm not available",
     "DISPLAY is :7, but no X server answers there; SDL_VIDEODRIVER is kmsdrm: kmsdrm not "
     "available"},
    // A driver that started but shows nothing leaves SDL with no complaint to pass on.
    {"NamedDriverWithoutErrorSaysNothingOfIt",
     {{"SDL_VIDEODRIVER", "dummy"}},
     nullptr,
     "neither DISPLAY nor WAYLAND_DISPLAY names a display"},
    {"NamedDriverWithEmptyError",
     {{"SDL_VIDEODRIVER", "x11"}},
     "",
     "neither DISPLAY nor WAYLAND_DISPLAY names a display"},
};

// A failure names the case and the environment it ran in, not the record's bytes.
void PrintTo(const ReasonCase& reasonCase, std::ostream* out) {
  *out << reasonCase.name << " {";
  for (const auto& [name, value] : reasonCase.environment) *out << " " << name << "=" << value;
  *out << " } sdlError=" << (reasonCase.sdlError != nullptr ? reasonCase.sdlError : "(none)");
}

class NoDisplayReasonTest : public testing::TestWithParam<ReasonCase> {};

TEST_P(NoDisplayReasonTest, NamesWhatTheEnvironmentPointsAt) {
  environment = GetParam().environment;
  EXPECT_EQ(NoDisplayReason(LookUp, GetParam().sdlError),
            "no display to open the game window on (" + GetParam().expected + ")");
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplayReasonTest, testing::ValuesIn(reasonCases),
                         [](const testing::TestParamInfo<ReasonCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
