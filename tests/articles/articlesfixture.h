/*
 * Gives the article tests a host environment with helpers that insert master data and return the
 * new ID, plus helpers that read datasets and combo boxes of an opened form. Every insert helper
 * builds literal SQL from its arguments and passes it to ins, which runs it in a write transaction
 * of its own and commits before returning. The rows therefore exist before a form is opened. A
 * zero ID or an empty optional text is written as SQL null rather than 0 or ''.
 */
#pragma once
// Host environment with the article and material libraries loaded and a few helpers that insert
// master data with plain SQL.

#include "hostfixture.h"

#include "host/shellware/modinfo.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QComboBox>

class ArticlesTest : public HostTest
{
protected:
    // Runs an insert "... returning ID" and gives the new ID.
    qint64 ins(const QString &sql)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        // Appending " returning ID" makes the insert itself yield the generated key, read from the
        // ID column, so the statement passed in must be a single insert into a table that has an
        // ID column.
        q.setSql(sql + QStringLiteral(" returning ID"));
        q.exec();
        const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
        // The commit comes before returning so that forms opened afterwards, on their own
        // transactions, see the new row.
        tr.commit();
        return id;
    }
    qint64 farbe(const QString &name) { return ins(QStringLiteral("insert into APP$FARBEN (FARBE, AKTIV) values ('%1', 1)").arg(name)); }
    qint64 kurzb(const QString &name) { return ins(QStringLiteral("insert into APP$ARTKURB (KURZBEZ, AKTIV) values ('%1', 1)").arg(name)); }
    qint64 matKurz(const QString &name) { return ins(QStringLiteral("insert into APP$MATKURZN (KURZNAME, AKTIV) values ('%1', 1)").arg(name)); }
    qint64 artikel(const QString &name, qint64 farbeId = 0, qint64 kurzbId = 0, int aktiv = 1, const QString &dizevavo = QString())
    {
        // Colour and short description are optional: passing 0 stores null, and an empty DIZEVAVO
        // stores null as well; only a given DIZEVAVO is quoted.
        return ins(QStringLiteral("insert into ARTIKEL (BEZEICHNUNG, FARBE_ID, KURZB_ID, AKTIV, DIZEVAVO) values ('%1', %2, %3, %4, %5)")
                       .arg(name)
                       .arg(farbeId ? QString::number(farbeId) : QStringLiteral("null"))
                       .arg(kurzbId ? QString::number(kurzbId) : QStringLiteral("null"))
                       .arg(aktiv)
                       .arg(dizevavo.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + dizevavo + QLatin1Char('\'')));
    }
    qint64 firma(const QString &bezeichnung, int typ = 3)
    {
        // Short and full designation both take the name, and NUMMER is "K-" plus its first eight
        // characters, e.g. "K-Zuliefer" for "Zulieferer".
        return ins(QStringLiteral("insert into FIRMEN (KURZBEZEICHNUNG, BEZEICHNUNG, TYP, NUMMER) values ('%1', '%1', %2, 'K-%3')")
                       .arg(bezeichnung)
                       .arg(typ)
                       .arg(bezeichnung.left(8)));
    }
    qint64 mitarbeiter(const QString &nachname, const QString &vorname)
    {
        return ins(QStringLiteral("insert into PERSON (NACHNAME, VORNAME, TYP, ANREDE) values ('%1', '%2', 1, 'Herr')").arg(nachname, vorname));
    }
    // Without a number the material gets one made from its name ("Bau-nr" for "Baumwolle").
    qint64 material(const QString &name1, const QString &name2, qint64 lieferer, qint64 kurzname, const QString &varbez = QString(),
                    const QString &matnummer = QString())
    {
        // opt quotes a non-empty text and num writes a non-zero ID, and both give null otherwise;
        // every material gets the purchase price 3.5.
        auto opt = [](const QString &s) { return s.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + s + QLatin1Char('\''); };
        auto num = [](qint64 v) { return v ? QString::number(v) : QStringLiteral("null"); };
        return ins(QStringLiteral("insert into MATERIAL (NAME1, NAME2, LIEFERER_ID, KURZNAME_ID, VARBEZ, MATNUMMER, EKPREIS) "
                                  "values (%1, %2, %3, %4, %5, %6, 3.5)")
                       .arg(opt(name1), opt(name2), num(lieferer), num(kurzname), opt(varbez),
                            opt(matnummer.isEmpty() ? name1.left(3) + QStringLiteral("-nr") : matnummer)));
    }

    // Finds the dataset by object name anywhere below the form, or gives null when there is none.
    static db::DataSet *ds(QObject *form, const char *name) { return form->findChild<db::DataSet *>(QString::fromLatin1(name)); }
    static qint64 idOf(db::DataSet *d, const char *field = "ID")
    {
        return d->fieldByName(QString::fromLatin1(field)).value().toLongLong();
    }
    static QStringList column(db::DataSet *d, const char *field, bool display = false)
    {
        QStringList out;
        // Fetching all rows first makes recordCount cover the whole result rather than only the
        // rows read so far.
        d->fetchAll();
        const int c = d->fieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < d->recordCount(); ++r)
            out << (display ? d->rowDisplayText(r, c) : d->rowValue(r, c).toString());
        return out;
    }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        // A failed ASSERT only leaves this helper; the calling test carries on unless it checks
        // for the failure itself.
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
        // signal is emitted by hand to run the handlers tied to a user's choice.
        emit c->activated(i);
    }
};
