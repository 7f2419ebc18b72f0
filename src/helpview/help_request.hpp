// The label program's help: finds the topic in the help library, unpacks it
// and pages it, giving the screen back as it was.
#pragma once

namespace helpview {

void show_help(const char* topic);

} // namespace helpview
