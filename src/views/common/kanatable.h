#pragma once

#include <QChar>
#include <QList>
#include <QString>

// The katakana rows (ア to ワ) that head the sections of the directory lists: each row with the
// katakana that belong to it, voiced and semi-voiced forms included. Small kana, ヴ and the long-vowel
// mark belong to no row. Built once on first use; read-only afterwards, so safe on any thread.
class KanaTable {
public:
    struct Row {
        QChar heading;
        QString members;
    };

    KanaTable() = delete;

    // The ten rows in order.
    static const QList<Row> &rows();
    // The heading of the row that holds c; c itself when no row does.
    static QChar headingOf(QChar c);
};
