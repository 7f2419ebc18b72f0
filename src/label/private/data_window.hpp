// The data window, the inside of the frame on rows 13-21: the record in hand
// and its fields flow through it, and the dots of a line count.
#pragma once

namespace label {

inline constexpr int data_top = 14, data_left = 2, data_bottom = 20, data_right = 77;

// Where flow_text writes next.
struct DataWindow {
    int flow_row;
    int flow_col;
};

DataWindow& data_window();
void reset_data_window();

void clear_data_window();
// As count calls of flow_text("."), written at once.
void flow_dots(long count);
// The record header and each field of the record in hand, from the top left.
void show_record();

} // namespace label
