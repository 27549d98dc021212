#include "platform/Errors.h"
#include "util/Tmyfile.h"
#include "util/Tmysystem.h"

#include <QString>
#include <QTextStream>

// files_probe ini-write FILE SECTION KEY VALUE   exit 0 when written, 2 on the write error
// files_probe ini-read FILE SECTION KEY          prints the value
// files_probe ini-fill FILE SECTION PREFIX N     writes PREFIX0=0 .. PREFIX<N-1>=<N-1>, one
//                                                write per entry; exit 0 when all were written
// files_probe ini-watch FILE SECTION KEY VALUE N reads the entry N times; exit 0 when it read
//                                                VALUE every time, 1 and the misses otherwise
// files_probe ini-loop FILE SECTION KEY TAG      writes TAG-0, TAG-1, ... to the entry until
//                                                killed, and prints each number once its
//                                                write returned; exit 2 on a write error
// files_probe size FILE                          prints the file's size
// files_probe user                               prints the user's name
int main(int argc, char** argv)
{
    QTextStream out(stdout);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto arg = [&](int i) { return i < argc ? QString::fromLocal8Bit(argv[i]) : QString(); };
    if (command == QLatin1String("ini-write") && argc == 6) {
        try {
            Tmyfile::IniWriteString(arg(2), arg(3), arg(4), arg(5));
            return 0;
        } catch (const platform::EIniFileException& e) {
            out << e.message() << Qt::endl;
            return 2;
        }
    }
    if (command == QLatin1String("ini-read") && argc == 5) {
        out << Tmyfile::IniReadString(arg(2), arg(3), arg(4)) << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("ini-fill") && argc == 6) {
        try {
            for (int i = 0, n = arg(5).toInt(); i < n; ++i)
                Tmyfile::IniWriteInteger(arg(2), arg(3), arg(4) + QString::number(i), i);
            return 0;
        } catch (const platform::EIniFileException& e) {
            out << e.message() << Qt::endl;
            return 2;
        }
    }
    if (command == QLatin1String("ini-watch") && argc == 7) {
        int misses = 0;
        for (int i = 0, n = arg(6).toInt(); i < n; ++i) {
            if (Tmyfile::IniReadString(arg(2), arg(3), arg(4)) != arg(5))
                ++misses;
        }
        out << misses << Qt::endl;
        return misses == 0 ? 0 : 1;
    }
    if (command == QLatin1String("ini-loop") && argc == 6) {
        try {
            for (qint64 i = 0;; ++i) {
                Tmyfile::IniWriteString(arg(2), arg(3), arg(4), arg(5) + u'-' + QString::number(i));
                out << i << Qt::endl;
            }
        } catch (const platform::EIniFileException& e) {
            out << e.message() << Qt::endl;
            return 2;
        }
    }
    if (command == QLatin1String("size") && argc == 3) {
        out << Tmyfile::RozmiarPliku(arg(2)) << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("user")) {
        out << Tmysystem::GetNetUser() << Qt::endl;
        return 0;
    }
    return 64;
}
