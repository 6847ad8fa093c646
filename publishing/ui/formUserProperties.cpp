/*
 * Fills and reads a form of profile fields and moves a TUserProfile between that form and the
 * service. Showing the window starts a short timer, whose handler asks for the occupations and
 * then for the profile; fill puts the answer into the boxes and MakeProfile reads them back for
 * Save. The requests run in m_tasks on copies of the settings and login, and their second function
 * updates the widgets. m_storedUser and m_storedDigest are the login used for the requests, and an
 * empty m_storedUser sends Save through registration first. m_touched tells whether the password
 * box has been visited, which decides if its text counts.
 */
#include "publishing/ui/formUserProperties.h"

#include "core/Md5.h"
#include "platform/ui/Prompter.h"
#include "publishing/ServiceClient.h"
#include "platform/rtl/DateTime.h"
#include "publishing/Countries.h"
#include "publishing/QuillboxNet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Gives the hex MD5 form in which this window holds the stored password. An empty text gets a
// digest as well, so a caller who wants to know whether a password was typed must test the text
// itself.
QString digestOf(const QString &text)
{
    return Md5DigestToHex(Md5OfString(text));
}

// Reads a coordinate typed with a decimal point first and falls back to the user's own locale.
// "12.5" gives 12.5 everywhere; "12,5" is no number in the C locale, but gives 12.5 where the
// comma is the decimal sign. Empty or unreadable text gives 0, and so do "inf" and "nan", which
// parse as numbers but are stopped by the isfinite test.
double numberOf(const QString &text)
{
    bool ok = false;
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Carries both results of GetProfile from the worker to the handler. The status comes back through
// a reference parameter and the record as the return value, and the handler needs both: it fills
// the form with a 200 and a record present.
struct TProfileAnswer {
    int status = 0;
    std::shared_ptr<TUserProfile> profile;
};

} // namespace

// Builds the widgets and their connections without any network call; the first request waits for
// showEvent. The country list is filled here, while the occupations come from the service later.
TfrmUserProperties::TfrmUserProperties(QWidget *owner, const TServiceSettings &settings) : QDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("frmUserProperties"));
    setWindowTitle(QStringLiteral("User Profile"));
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    auto *account = new QGroupBox(QStringLiteral("Account"), this);
    auto *accountForm = new QFormLayout(account);
    edtUsername = edit("edtUsername");
    edtUsername->setReadOnly(true);
    edtPassword = edit("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    // The asterisks are just a placeholder. The box itself is empty, so text() returns nothing
    // until the user types.
    edtPassword->setPlaceholderText(QStringLiteral("**********"));
    edtConfirm = edit("edtConfirm");
    edtConfirm->setEchoMode(QLineEdit::Password);
    edtConfirm->setPlaceholderText(QStringLiteral("**********"));
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(edtUsername, 1);
    btnUpdate = new QPushButton(QStringLiteral("Retrieve"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    userRow->addWidget(btnUpdate);
    accountForm->addRow(QStringLiteral("Username"), userRow);
    accountForm->addRow(QStringLiteral("Password"), edtPassword);
    accountForm->addRow(QStringLiteral("Confirm password"), edtConfirm);
    layout->addWidget(account);

    auto *personal = new QGroupBox(QStringLiteral("Profile"), this);
    auto *form = new QFormLayout(personal);
    edtEmail = edit("edtEmail");
    edtCity = edit("edtCity");
    edtState = edit("edtState");
    edtPostalCode = edit("edtPostalCode");
    cmbxCountry = new QComboBox(this);
    cmbxCountry->setObjectName(QStringLiteral("cmbxCountry"));
    dtpDOB = new QDateEdit(this);
    dtpDOB->setObjectName(QStringLiteral("dtpDOB"));
    dtpDOB->setCalendarPopup(true);
    dtpDOB->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDOB->setDate(QDate(1980, 1, 1));
    rbMale = new QRadioButton(QStringLiteral("Male"), this);
    rbMale->setObjectName(QStringLiteral("rbMale"));
    rbFemale = new QRadioButton(QStringLiteral("Female"), this);
    rbFemale->setObjectName(QStringLiteral("rbFemale"));
    auto *gender = new QHBoxLayout;
    gender->addWidget(rbMale);
    gender->addWidget(rbFemale);
    gender->addStretch();
    edtLongitude = edit("edtLongitude");
    edtLatitude = edit("edtLatitude");
    auto *gps = new QHBoxLayout;
    gps->addWidget(new QLabel(QStringLiteral("Longitude"), this));
    gps->addWidget(edtLongitude);
    gps->addWidget(new QLabel(QStringLiteral("Latitude"), this));
    gps->addWidget(edtLatitude);
    cmbxOccupation = new QComboBox(this);
    cmbxOccupation->setObjectName(QStringLiteral("cmbxOccupation"));
    memInterests = new QPlainTextEdit(this);
    memInterests->setObjectName(QStringLiteral("memInterests"));
    memInterests->setFixedHeight(70);
    form->addRow(QStringLiteral("Email"), edtEmail);
    form->addRow(QStringLiteral("City"), edtCity);
    form->addRow(QStringLiteral("State"), edtState);
    form->addRow(QStringLiteral("Postal code"), edtPostalCode);
    form->addRow(QStringLiteral("Country"), cmbxCountry);
    form->addRow(QStringLiteral("Date of birth"), dtpDOB);
    form->addRow(QStringLiteral("Gender"), gender);
    form->addRow(QStringLiteral("GPS"), gps);
    form->addRow(QStringLiteral("Occupation"), cmbxOccupation);
    form->addRow(QStringLiteral("Interests"), memInterests);
    layout->addWidget(personal);

    lblStatus = new QLabel(QStringLiteral("Connection status"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Save"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    tmrDelay = new QTimer(this);
    tmrDelay->setObjectName(QStringLiteral("tmrDelay"));
    // One shot for each start, so a single showing leads to a single load, half a second after the
    // window appears.
    tmrDelay->setSingleShot(true);
    tmrDelay->setInterval(500);
    connect(tmrDelay, &QTimer::timeout, this, [this] { tmrDelayTimer(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    // Focus changes of the password box reach eventFilter through this call. Without it m_touched
    // would stay false, and a typed password would be neither compared nor sent.
    edtPassword->installEventFilter(this);

    // FormCreate: the countries, sorted by name, each with its code.
    for (const auto &c : ProfileCountries())
        cmbxCountry->addItem(c.second + QStringLiteral(" (") + c.first + u')', c.first);
    // No row is chosen at first. MakeProfile turns that state into an empty country and an
    // occupation of -1, so an untouched box does not send the first entry of its list.
    cmbxCountry->setCurrentIndex(-1);
    cmbxOccupation->setCurrentIndex(-1);

    if (!m_settings.Configured()) {
        // The profile lives at the service; the user name and password are still the user's own.
        lblStatus->setText(plat::ServiceName() + QStringLiteral(" is not set up: the address of its service is empty in the "
                                                                 "settings, so the profile is neither read nor sent. Save keeps "
                                                                 "your user name and password on this computer. Messages go "
                                                                 "through your own XMPP server: User > Messaging Account."));
        lblStatus->setWordWrap(true);
        // With no service nothing can be retrieved, so the name is typed by hand and Retrieve is
        // off. btnOkClick then closes the window without a request, and the caller reads the
        // boxes.
        edtUsername->setReadOnly(false);
        btnUpdate->setEnabled(false);
    }
    // Comes last because the height is taken from the finished layout, including the longer status
    // text set above.
    resize(460, sizeHint().height());
}

// Sets the login name as well as the box. They can differ afterwards: the requests use
// m_storedUser, while MakeProfile and GetUserName read the box.
void TfrmUserProperties::SetUserName(const QString &userName)
{
    m_storedUser = userName;
    edtUsername->setText(userName);
}

// Takes the digest, not the plain password. It goes out as it is in GetProfile and as
// CurrentPassword in the saved record.
void TfrmUserProperties::SetStoredPassword(const QString &digest)
{
    m_storedDigest = digest;
}

bool TfrmUserProperties::HasPassword() const
{
    return !edtPassword->text().isEmpty();
}

// Digest of what is in the box now, not the stored one. Ask HasPassword first, since an empty box
// gives the digest of an empty text.
QString TfrmUserProperties::GetPasswordHash() const
{
    return digestOf(edtPassword->text());
}

QString TfrmUserProperties::GetUserName() const
{
    return edtUsername->text();
}

QString TfrmUserProperties::GetPassword() const
{
    return edtPassword->text();
}

// Watches the password box to learn whether the user has been there. The event is always passed on
// to QDialog, so the box keeps its normal focus behaviour.
bool TfrmUserProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPassword) {
        if (event->type() == QEvent::FocusIn && !m_touched && !m_passwordEntered) {
            // The first visit starts a new password: both boxes are emptied.
            m_passwordEntered = true;
            edtPassword->clear();
            edtConfirm->clear();
        } else if (event->type() == QEvent::FocusOut) {
            // Set on leaving the box, even if nothing was typed, and never reset. From then on
            // Save compares the two boxes, MakeProfile takes the new password from the box, and
            // Retrieve is allowed.
            m_touched = true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs at each showing, so a window that is hidden and shown again loads its data again. The load
// is delayed by the timer so that the window can appear first.
void TfrmUserProperties::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_settings.Configured())
        tmrDelay->start();
}

// Returns a function that a worker applies to the TQuillboxNet it has just created. The client
// lives inside the worker's function, so its status handler can't be connected beforehand on the
// main thread.
std::function<void(TQuillboxNet &)> TfrmUserProperties::statusTo()
{
    // Status texts come from the worker; the label is set on the main thread.
    return [this](TQuillboxNet &net) {
        net.OnStatus = [this](TQuillboxNet *, const QString &text) {
            m_tasks.Post([this, text] { lblStatus->setText(text); });
        };
    };
}

// Starts two independent requests, one for the occupation list and one for the profile. Neither
// handler may count on the other having run.
void TfrmUserProperties::tmrDelayTimer()
{
    tmrDelay->stop();
    // The worker gets copies of the settings and of the status function, so it doesn't read the
    // window's members while the main thread may change them.
    const TServiceSettings settings = m_settings;
    const auto status = statusTo();
    m_tasks.Run<std::optional<QList<TQuillboxNet::TOccupation>>>(
        [settings, status] {
            TQuillboxNet net(settings);
            status(net);
            return net.GetOccupations();
        },
        [this](std::optional<QList<TQuillboxNet::TOccupation>> &list) {
            // No list means the request failed; the entries already in the box stay.
            if (!list)
                return;
            // Clearing the box loses the selection, so the chosen id is remembered and looked up
            // again. If id 7 was chosen in row 2 and now stands in row 5, row 5 is selected. With
            // nothing chosen, or an id that has gone, findData gives -1 and the box shows no
            // choice.
            const int keep = cmbxOccupation->currentData().isValid() ? cmbxOccupation->currentData().toInt() : -1;
            cmbxOccupation->clear();
            for (const auto &o : *list)
                cmbxOccupation->addItem(o.Name, o.Id);
            cmbxOccupation->setCurrentIndex(cmbxOccupation->findData(keep));
        });
    LoadProfile();
}

// Used by the timer and by Retrieve. It returns at once; the boxes change later, when the answer
// arrives. Without a stored name there is no one to ask for, so the name box is opened for typing
// and no request is made.
void TfrmUserProperties::LoadProfile()
{
    if (!m_settings.Configured())
        return;
    if (m_storedUser.isEmpty()) {
        edtUsername->setReadOnly(false);
        plat::ShowWarning(QStringLiteral("You do not have a username specified, please create one by entering the details"));
        return;
    }
    const TServiceSettings settings = m_settings;
    const QString user = m_storedUser, digest = m_storedDigest;
    const auto status = statusTo();
    m_tasks.Run<TProfileAnswer>(
        [=] {
            TQuillboxNet net(settings);
            status(net);
            TProfileAnswer a;
            a.profile = net.GetProfile(user, digest, a.status);
            return a;
        },
        [this](TProfileAnswer &a) {
            // A 200 without a record falls through to the error message, so fill never sees a null
            // pointer.
            if (a.status == 200 && a.profile) {
                lblStatus->clear();
                fill(*a.profile);
            } else if (a.status == 401) {
                plat::ShowWarning(QStringLiteral("wrong username/password, please try again"));
            } else {
                plat::ShowWarning(QStringLiteral("An unknown error %1 happened in LoadProperties, please contact me :)").arg(a.status));
            }
        });
}

// Overwrites the boxes with the record. Values the form can't show, such as an unknown country
// code or occupation id, leave the present choice as it is.
void TfrmUserProperties::fill(const TUserProfile &p)
{
    edtEmail->setText(p.Email);
    edtCity->setText(p.City);
    edtState->setText(p.State);
    edtPostalCode->setText(p.PostalCode);
    // A date of 0 stands for no date, and the box keeps what it shows, at first 1980-01-01.
    if (p.DateOfBirth != 0)
        dtpDOB->setDate(plat::QDateTimeFromDateTime(p.DateOfBirth).date());
    for (int i = 0; i < cmbxCountry->count(); ++i)
        if (cmbxCountry->itemData(i).toString().compare(p.Country, Qt::CaseInsensitive) == 0) {
            cmbxCountry->setCurrentIndex(i);
            break;
        }
    // An exclusive radio button can't be unchecked by setChecked(false) while it is the checked
    // one. Exclusiveness is switched off so that a record with gender 2 can clear both buttons,
    // and is switched on again for the user's clicks.
    rbMale->setAutoExclusive(false);
    rbFemale->setAutoExclusive(false);
    rbMale->setChecked(p.Gender == 0);
    rbFemale->setChecked(p.Gender == 1);
    rbMale->setAutoExclusive(true);
    rbFemale->setAutoExclusive(true);
    memInterests->setPlainText(p.Interests);
    const int occupation = cmbxOccupation->findData(p.Occupation);
    if (occupation >= 0)
        cmbxOccupation->setCurrentIndex(occupation);
    // Writes with a decimal point and up to 15 significant digits, the form numberOf tries first,
    // so a value such as 4.895168 survives a load and a save. A value that is not finite becomes
    // an empty box, which reads back as 0.
    const auto number = [](double v) { return std::isfinite(v) ? QLocale::c().toString(v, 'g', 15) : QString(); };
    edtLongitude->setText(number(p.Gps.Longitude));
    edtLatitude->setText(number(p.Gps.Latitude));
    // Not shown anywhere, but MakeProfile sends it back with the record. It stays 0 until a
    // profile has been loaded.
    m_profileId = p.Id;
}

// Reads widgets, so it has to run on the main thread; saveProfile calls it before starting the
// worker.
TUserProfile TfrmUserProperties::MakeProfile() const
{
    TUserProfile p;
    p.UserName = edtUsername->text();
    // Stays empty when the password box was never visited, so saving other fields carries no new
    // password.
    p.NewPassword = m_touched ? edtPassword->text() : QString();
    p.CurrentPassword = m_storedDigest;
    p.Email = edtEmail->text();
    p.City = edtCity->text();
    p.State = edtState->text();
    p.PostalCode = edtPostalCode->text();
    p.Country = cmbxCountry->currentIndex() >= 0 ? cmbxCountry->currentData().toString() : QString();
    // The start of the chosen day in local time. fill takes just the date part on the way back.
    p.DateOfBirth = plat::DateTimeFromQDateTime(dtpDOB->date().startOfDay());
    // 0 is male, 1 is female and 2 means neither button is checked; fill uses the same numbers.
    p.Gender = rbMale->isChecked() ? 0 : rbFemale->isChecked() ? 1 : 2;
    p.Gps.Longitude = numberOf(edtLongitude->text());
    p.Gps.Latitude = numberOf(edtLatitude->text());
    p.Id = m_profileId;
    p.Interests = memInterests->toPlainText();
    p.Occupation = cmbxOccupation->currentIndex() >= 0 ? cmbxOccupation->currentData().toInt() : -1;
    return p;
}

void TfrmUserProperties::btnUpdateClick()
{
    m_storedUser = edtUsername->text();
    if (!m_touched) {
        plat::ShowWarning(QStringLiteral("You need to fill in the password before you can retrieve your profile."));
        return;
    }
    // An empty box keeps the stored digest, so the profile can be retrieved again with the
    // password already known.
    if (!edtPassword->text().isEmpty())
        m_storedDigest = digestOf(edtPassword->text());
    const int answer = plat::AskQuestion(
        QStringLiteral("Do you want to retrieve your profile from the Quillbox server?\r\rNOTE: Any information you have "
                       "filled in will be over written from the information from the server."),
        plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information);
    if (answer == plat::mrYes)
        LoadProfile();
}

// Save works in up to three steps: compare the passwords, register a user who has no stored name,
// then send the profile. A click while a task is running is ignored, so one Save can't start two
// registrations. Success ends in done(1), while Cancel gives done(2).
void TfrmUserProperties::btnOkClick()
{
    if (m_tasks.Busy())
        return;
    // The comparison is skipped for a box never visited. On a mismatch both boxes turn pale yellow
    // and the window stays open with nothing sent.
    if (m_touched && edtPassword->text() != edtConfirm->text()) {
        const QString tint = QStringLiteral("QLineEdit { background: rgb(255, 255, 211); }");
        edtPassword->setStyleSheet(tint);
        edtConfirm->setStyleSheet(tint);
        return;
    }
    if (!m_settings.Configured()) {
        done(1); // nothing to send: the caller keeps the user name and password
        return;
    }
    if (m_storedUser.isEmpty()) {
        const TServiceSettings settings = m_settings;
        const QString user = edtUsername->text(), password = edtPassword->text();
        const auto status = statusTo();
        m_tasks.Run<int>(
            [=] {
                TQuillboxNet net(settings);
                status(net);
                return net.RegisterCommentUser(user, password, QString());
            },
            [this, user, password](int &result) {
                if (result == 200 || result == 201) {
                    // The login has to be stored before saveProfile runs, because MakeProfile
                    // sends m_storedDigest as the current password. The name box is locked, since
                    // the name now belongs to an account.
                    m_storedUser = user;
                    m_storedDigest = digestOf(password);
                    edtUsername->setReadOnly(true);
                }
                saveProfile();
            });
        // The save is started by the handler above once the registration has been answered. Going
        // on from here would send the profile before the user exists.
        return;
    }
    saveProfile();
}

// Takes the record from the boxes now, so later typing doesn't change what is being sent.
void TfrmUserProperties::saveProfile()
{
    const TServiceSettings settings = m_settings;
    const TUserProfile profile = MakeProfile();
    const auto status = statusTo();
    m_tasks.Run<int>(
        [=] {
            TQuillboxNet net(settings);
            status(net);
            return net.SaveProfile(profile);
        },
        [this](int &result) {
            if (result == 200) {
                done(1);
                return;
            }
            // The window stays open and the other fields keep their text; just the two password
            // boxes have to be typed again.
            edtPassword->clear();
            edtConfirm->clear();
            if (result == 401)
                plat::ShowWarning(QStringLiteral("Username or password is wrong, check the details and try again."));
            else
                plat::ShowError(QStringLiteral("Unknown error %1, please report this defect (bug) to me :)").arg(result));
        });
}
