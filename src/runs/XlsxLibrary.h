#pragma once

#include <xlsxwriter.h>

// libxlsxwriter, loaded when the first workbook is written rather than linked: linked, it and
// the libraries it needs (libcrypto, libminizip) are mapped and relocated at every start of
// the window, about 1.5 MiB of resident memory for an export most starts never make.
namespace runs::xlsxlib {

struct Api {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
};

// The library's functions, loaded on the first call; throws platform::Error with a message
// for the user when the library or one of its functions is missing (a later call tries again).
const Api& api();

} // namespace runs::xlsxlib
