/*
 * Bounds, packs and unpacks the arguments one copy hands to another, and maps them to an action.
 * Both ends cut with CutHandedOverArgs, so the list stays within bounds whoever built the message.
 */
#include "gui/desktop/instance_args.h"

QStringList CutHandedOverArgs(const QStringList& args) {
    QStringList cut;
    for (const QString& arg : args.mid(0, kMaxHandedOverArgs)) {
        QString text = arg.left(kMaxHandedOverArgLength);
        // left() counts UTF-16 units, so the cut can split a surrogate pair: 299 letters followed
        // by an emoji keep only 299 units after the chop.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            text.chop(1);
        }
        cut.append(text);
    }
    return cut;
}

QByteArray EncodeHandedOverArgs(const QStringList& args) {
    QByteArray body;
    for (const QString& arg : CutHandedOverArgs(args)) {
        body.append(arg.toUtf8());
        body.append('\0');
    }
    return body;
}

QStringList DecodeHandedOverArgs(const QByteArray& body) {
    QStringList args;
    qsizetype start = 0;
    // A final NUL ends the loop without adding an empty argument, while "\0" alone still decodes
    // to one empty argument.
    while (start < body.size()) {
        qsizetype end = body.indexOf('\0', start);
        if (end < 0) {
            end = body.size();
        }
        args.append(QString::fromUtf8(body.mid(start, end - start)));
        start = end + 1;
    }
    return CutHandedOverArgs(args);
}

InstanceArgsAction ActionForHandedOverArgs(const QStringList& args) {
    // Tested first, so a list holding both "-show" and "-minimize" restores.
    if (args.contains("-show", Qt::CaseInsensitive)) {
        return InstanceArgsAction::Restore;
    }
    if (args.contains("-minimize", Qt::CaseInsensitive)) {
        return InstanceArgsAction::Hide;
    }
    return InstanceArgsAction::None;
}
