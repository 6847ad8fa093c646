#pragma once
// The user's profile on the maker's web service, and the reader of the profile document the
// service returns.
#include "platform/rtl/DateTime.h"
#include "publishing/Blogs.h"

#include <QString>
#include <cstdint>

class TUserProfile {
public:
    QString UserName;
    QString Email;
    QString PostalCode;
    QString State;
    QString Country;
    QString TimeZone;
    QString City;
    uint8_t Gender = 0; // 0 male, 1 female, 2 not told
    TGPSCoord Gps;
    TDateTime DateOfBirth = 0; // 0 when not given
    QString NewPassword;       // set by the profile dialog when the password is to change
    QString CurrentPassword;
    int32_t Id = 0;
    QString Interests;
    int32_t Occupation = 0; // -1 when not given

    // Fills the profile from the service's document:
    //   <profile id="7"><username/><email/><country/><city/><postalcode/><state/><timezone/>
    //   <occupation/><interests/> and optional <gpslong/>, <gpslat/>, <dob/> (ISO 8601)</profile>
    // Raises Exception with the parser's reason for text that is no XML, and for a missing required
    // element or id; what was filled before the failure stays filled. Gender and the two passwords
    // are not in the document and stay as they were.
    void LoadFromXml(const QString &text);
};
