/*
 * Reads the service's profile document into a TUserProfile. LoadFromXml checks the document, its
 * root and the id first, then assigns field after field: requiredText raises an Exception for a
 * missing element, while optionalNumber and the date of birth fall back to 0. There is no
 * rollback, so a caller that must keep the old values on failure has to load into a second object.
 */
#include "publishing/UserProfile.h"

#include "core/qxDateUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XmlDocument.h"
#include "publishing/BlogValues.h"

namespace {

// An element that is present but empty passes and gives its empty text; only a missing one raises.
QString requiredText(const plat::XmlNode &profile, const QString &name)
{
    const plat::XmlNode node = profile.selectSingleNode(name);
    if (node.isNull())
        throw Exception(QStringLiteral("The profile has no element \"%1\"").arg(name));
    return node.text();
}

// A missing element and a text that does not convert both give 0, so the caller cannot tell them
// from a real 0.
double optionalNumber(const plat::XmlNode &profile, const QString &name)
{
    const plat::XmlNode node = profile.selectSingleNode(name);
    double value = 0;
    if (node.isNull() || !plat::TryBlogTextToFloat(node.text(), value))
        return 0;
    return value;
}

} // namespace

void TUserProfile::LoadFromXml(const QString &text)
{
    plat::XmlDocument document;
    if (!document.loadXML(text))
        throw Exception(document.parseError().reason);
    const plat::XmlNode profile = document.selectSingleNode(QStringLiteral("/profile"));
    if (profile.isNull())
        throw Exception(QStringLiteral("The document has no \"profile\" element"));
    if (!profile.hasAttribute(QStringLiteral("id")))
        throw Exception(QStringLiteral("The profile has no id"));
    bool ok = false;
    const int32_t id = profile.getAttribute(QStringLiteral("id")).trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("The profile id is no whole number"));
    // The first assignment: a failure before this point leaves the profile untouched.
    Id = id;
    UserName = requiredText(profile, QStringLiteral("username"));
    Email = requiredText(profile, QStringLiteral("email"));
    Country = requiredText(profile, QStringLiteral("country"));
    City = requiredText(profile, QStringLiteral("city"));
    PostalCode = requiredText(profile, QStringLiteral("postalcode"));
    State = requiredText(profile, QStringLiteral("state"));
    TimeZone = requiredText(profile, QStringLiteral("timezone"));
    // The element itself must be there, or requiredText raises.
    Occupation = plat::BlogTextToInt(requiredText(profile, QStringLiteral("occupation")), -1);
    Interests = requiredText(profile, QStringLiteral("interests"));
    Gps.Longitude = optionalNumber(profile, QStringLiteral("gpslong"));
    Gps.Latitude = optionalNumber(profile, QStringLiteral("gpslat"));

    // Reset first, so that a profile loaded a second time does not keep the earlier date when the
    // new document has none.
    DateOfBirth = 0;
    const plat::XmlNode dob = profile.selectSingleNode(QStringLiteral("dob"));
    if (!dob.isNull() && !dob.text().trimmed().isEmpty()) {
        try {
            TqxDateUtils dates;
            // Trunc cuts off the time of day and leaves the whole day.
            DateOfBirth = double(plat::Trunc(TqxDateUtils::TextToDateTime(dates.ParseIsoDate(dob.text(), false))));
        } catch (const Exception &) {
            // A date that cannot be read counts as not given and does not fail the whole load.
            DateOfBirth = 0;
        }
    }
}
