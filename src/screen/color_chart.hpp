// Colour chart and colour settings.
#pragma once

namespace screen {

void show_color_chart();
// Two hexadecimal digits on row 11; the new value, or current on Esc or when
// no hexadecimal digit was typed.
int edit_color(int current, const char* label, const char* suffix, const char* help_topic);

} // namespace screen
