/*
 * Keeps the list of known displays as text lines, merges search and login results into it and
 * settles which address is trusted for a name. parse() and text() convert between lines and
 * records, and both leave out names that DisplayNameRule refuses. The remember functions read the
 * file, merge and save in one go. trustedAddress() looks in the file first and then asks PcSpUtil;
 * trustedOf() runs it over a list, one entry after the other, with the state in a shared TrustRun.
 */
#include "mvvm/known_displays.h"

#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "device/discovery/display_name_rule.h"
#include "utils/pc_sp_util.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace KnownDisplays {

QString path() { return GlobalConfig::netDevicePath + GlobalConfig::pathSeparator + fileName; }

QList<DeviceInfo> parse(const QString& text) {
    QList<DeviceInfo> list;
    // The CR LF pair must come first: matched as two ends, it would add an empty line after each
    // line and put the line numbers in the warning off.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char(','));
        // The writer never makes a line without an address; such a line names no display.
        if (fields.size() < 2 || fields[0].isEmpty()) continue;
        const DisplayNameRule::Problem problem = DisplayNameRule::check(fields[0]);
        if (problem != DisplayNameRule::Problem::none) {
            qWarning().noquote() << fileName << "line" << i + 1 << "left out:" << DisplayNameRule::describe(problem);
            continue;
        }
        DeviceInfo info = DeviceInfo::getDeviceInfoByWifiName(fields[0]);
        info.ip = fields[1];
        list.append(info);
    }
    return list;
}

QString text(const QList<DeviceInfo>& list) {
    QString out;
    for (const DeviceInfo& d : list) {
        const DisplayNameRule::Problem problem = DisplayNameRule::check(d.wifiName);
        if (problem != DisplayNameRule::Problem::none) {
            qWarning().noquote() << fileName + ": a display is not written:" << DisplayNameRule::describe(problem);
            continue;
        }
        if (!SafePath::isSafeCsvField(d.ip)) {
            qWarning().noquote() << fileName + ": a display address with a comma or line break is not written";
            continue;
        }
        out += d.wifiName + QLatin1Char(',') + d.ip + QLatin1Char('\n');
    }
    return out;
}

QList<DeviceInfo> read() { return parse(ZyrFileUtil::readContent(path())); }

FileWriteResult save(const QList<DeviceInfo>& list) {
    const QString content = text(list);
    // A search that finds nothing must not cost the program its stored addresses, so this counts
    // as success.
    if (content.isEmpty()) return {true, path(), QString()};
    const FileWriteResult written = ZyrFileUtil::saveStringContentToLocal(content, fileName, GlobalConfig::netDevicePath);
    if (!written.ok) qWarning().noquote() << fileName << "not written:" << written.error;
    return written;
}

// If a name occurs twice, the first entry counts; afterLogin() changes the first one too, so a
// login takes effect here.
std::optional<QString> storedAddress(const QString& name, const QList<DeviceInfo>& known) {
    for (const DeviceInfo& d : known) {
        if (d.wifiName == name) return d.ip;
    }
    return std::nullopt;
}

// With A known at a1, finding A at a2 and B at b1 gives A at a1 and B at b1. A known display that
// is not in `found` is not carried over.
QList<DeviceInfo> afterSearch(const QList<DeviceInfo>& found, const QList<DeviceInfo>& known) {
    QList<DeviceInfo> out = found;
    for (DeviceInfo& d : out) {
        if (const std::optional<QString> stored = storedAddress(d.wifiName, known)) d.ip = *stored;
    }
    return out;
}

QList<DeviceInfo> afterLogin(const QString& name, const QString& address, const QList<DeviceInfo>& known) {
    QList<DeviceInfo> out = known;
    for (DeviceInfo& d : out) {
        if (d.wifiName != name) continue;
        d.ip = address;
        return out;
    }
    DeviceInfo added = DeviceInfo::getDeviceInfoByWifiName(name);
    added.ip = address;
    out.append(added);
    return out;
}

FileWriteResult rememberSearch(const QList<DeviceInfo>& found) {
    // Set before saving, so the run's list is new even when the write fails.
    GlobalConfig::netDeviceList = found;
    return save(afterSearch(found, read()));
}

FileWriteResult rememberLogin(const QString& name, const QString& address) {
    return save(afterLogin(name, address, read()));
}

namespace {
// Asks the secret store about each address in turn; the first with a password wins.
void firstWithPassword(const QString& name, const QStringList& addresses, qsizetype from,
                       const std::shared_ptr<std::function<void(const QString&)>>& done) {
    if (from >= addresses.size()) {
        (*done)(QString());
        return;
    }
    // Copied because the answer may come after this call has returned.
    const QString address = addresses[from];
    PcSpUtil::hasDevicePassword(name, address, [name, addresses, from, done, address](bool stored) {
        if (stored) (*done)(address);
        else firstWithPassword(name, addresses, from + 1, done);
    });
}
}  // namespace

void trustedAddress(const QString& name, const QStringList& addresses, std::function<void(const QString&)> done) {
    auto inCall = std::make_shared<bool>(true);
    auto once = std::make_shared<std::function<void(const QString&)>>(
        [inCall, done = std::move(done)](const QString& address) {
            // inCall is true until the last statement of trustedAddress(), so an answer that
            // arrives during the call is put off to a later turn, while a later one goes straight
            // through. The flag is shared because the callback can outlive the call.
            if (*inCall) QTimer::singleShot(0, [done, address] { done(address); });
            else done(address);
        });
    const std::optional<QString> stored = storedAddress(name, read());
    if (stored && addresses.contains(*stored)) (*once)(*stored);
    else firstWithPassword(name, addresses, 0, once);
    *inCall = false;
}

namespace {
// Each pending callback holds the run, which keeps it alive until the last answer.
struct TrustRun {
    QList<DeviceInfo> moves;
    QList<DeviceInfo> trusted;
    std::function<void(const QList<DeviceInfo>&)> done;
};

void checkFrom(const std::shared_ptr<TrustRun>& run, qsizetype from) {
    if (from >= run->moves.size()) {
        run->done(run->trusted);
        return;
    }
    const DeviceInfo move = run->moves[from];
    // With a single address to choose from, the answer is either that address or empty. The next
    // check starts only from this answer, so `trusted` keeps the order of `moves`.
    trustedAddress(move.wifiName, {move.ip}, [run, from, move](const QString& address) {
        if (address.isEmpty()) {
            qWarning().noquote() << "Display" << move.wifiName << "answered from" << move.ip
                                 << "where the program does not know it; its address stays";
        } else {
            run->trusted.append(move);
        }
        checkFrom(run, from + 1);
    });
}
}  // namespace

void trustedOf(const QList<DeviceInfo>& moves, std::function<void(const QList<DeviceInfo>& trusted)> done) {
    auto run = std::make_shared<TrustRun>(TrustRun{moves, {}, std::move(done)});
    // checkFrom() would call done at once for an empty list; otherwise trustedAddress() already
    // provides the delay.
    if (moves.isEmpty()) {
        QTimer::singleShot(0, [run] { run->done(run->trusted); });
        return;
    }
    checkFrom(run, 0);
}

}  // namespace KnownDisplays
