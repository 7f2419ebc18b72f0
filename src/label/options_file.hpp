// The options file: name rules, the name prompt, reading and saving.
#pragma once

namespace label {

// 1 legal (completed with ".$Y$" and upper-cased in place), 0 illegal. The
// buffer must have room for the completion.
int check_options_name(char* name);
void load_options();
void save_options();
// 1 when a name was accepted (it becomes the current options file), 0 on Esc.
int ask_options_file(bool saving);

} // namespace label
