/*
 * Loads libxlsxwriter at run time with dlopen and fills the Api table with function pointers found
 * by dlsym, on the first call to api(). A missing library or symbol throws platform::Error with a
 * message for the user. Since a function-local static whose initialiser throws is not yet
 * initialised, the next call to api() attempts the load again.
 */
#include "runs/XlsxLibrary.h"

#include "platform/Errors.h"

#include <QString>
#include <dlfcn.h>

namespace runs::xlsxlib {
namespace {

QString missing(const char* what)
{
    // dlerror gives the reason for the last failed dlopen or dlsym, or null when there is none;
    // null becomes an empty reason.
    const char* why = dlerror();
    return QStringLiteral("Nie można wczytać biblioteki %1 potrzebnej do zapisu skoroszytów XLSX (%2): %3")
        .arg(QLatin1String(OEE_XLSXWRITER_SONAME), QLatin1String(what), QString::fromLocal8Bit(why ? why : ""));
}

// Each symbol is cast to the pointer type of the Api member it fills, which decltype takes from
// the library's own declarations.
template <class Function> void bind(void* library, const char* name, Function& f)
{
    void* symbol = dlsym(library, name);
    if (!symbol)
        throw platform::Error(missing(name));
    f = reinterpret_cast<Function>(symbol);
}

Api load()
{
    // Kept open for the life of the process: workbooks may be written again.
    void* library = dlopen(OEE_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw platform::Error(missing("dlopen"));
    Api a {};
    bind(library, "workbook_new_opt", a.workbook_new_opt);
    bind(library, "workbook_add_worksheet", a.workbook_add_worksheet);
    bind(library, "workbook_add_format", a.workbook_add_format);
    bind(library, "workbook_validate_sheet_name", a.workbook_validate_sheet_name);
    bind(library, "workbook_close", a.workbook_close);
    bind(library, "lxw_workbook_free", a.lxw_workbook_free);
    bind(library, "lxw_strerror", a.lxw_strerror);
    bind(library, "format_set_num_format", a.format_set_num_format);
    bind(library, "format_set_bold", a.format_set_bold);
    bind(library, "worksheet_freeze_panes", a.worksheet_freeze_panes);
    bind(library, "worksheet_set_column", a.worksheet_set_column);
    bind(library, "worksheet_write_number", a.worksheet_write_number);
    bind(library, "worksheet_write_string", a.worksheet_write_string);
    return a;
}

} // namespace

const Api& api()
{
    // Initialised once; later calls return the same table without touching the library.
    static const Api loaded = load();
    return loaded;
}

} // namespace runs::xlsxlib
