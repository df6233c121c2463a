#pragma once

#include <QByteArray>
#include <QString>

// Small images for the image-tag tests: an 8x8 test pattern as JPEG, PNG, TIFF and WebP and a
// 1x1 GIF, each exactly as the media processor encoded it, so the tests need no image encoder.
namespace TestImages {

struct Image
{
    const char *extension;
    QByteArray bytes;
};

inline QByteArray decoded(const char *base64)
{
    return QByteArray::fromBase64(QByteArray(base64));
}

inline QByteArray jpeg()
{
    return decoded(
        "/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYHBwcI"
        "CAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABnAAEAAAAAAAAAAAAAAAAAAAAFAQEBAAAAAAAAAAAAAAAA"
        "AAABAxAAAgMBAAIDAQAAAAAAAAAAAgMEBgEFALSFNhMUEQACAgIABAcBAAAAAAAAAAACAwQBBgUAFRSyk4Q4ExIIITP/wAAR"
        "CAAIAAgDARIAAhIAAxIA/9oADAMBAAIRAxEAPwA2MvuU6jpmQ9KF0VcypFWmaapOo6RxJTuj+GNJyk5IcuP/AFCzBRIFaxLD"
        "AMzErn9KqvwPpSfCgrKORBgPyLoS25Zv0pFrbkXRQ7hcwuVca9lSbuf0wjcmo9GygoKP9frf/XP/ADHcfFEyWScx1WK7UUlv"
        "aVuE7GD7CBBwxVbxGkuQyOuoUhiBXj1paTDaDI8drCpiLIZyPVr4nePH/9k=");
}

inline QByteArray png()
{
    return decoded(
        "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAACXBIWXMAAAABAAAAAQBPJcTWAAAAOUlEQVR4nGNgYGD4D8b/"
        "wdR/MOs/mAOS+A8m/qOwGCA0igQMUEkCxD7AUA+iHECOsv/fAKL245QAAOmeUq7Qk8gPAAAAAElFTkSuQmCC");
}

inline QByteArray tiff()
{
    return decoded(
        "SUkqANYAAAD+AAD//gAD/wD///4A//8CAP8A/P/+AAf/AAD/AP8AAP7//wAE/wD/AAD+//0A/v8DAP8AAP7//wAC/wD//AD9"
        "AP7/AwD/AAD+//8AAv8A//wA/QD+/wMA/wAA/v//AAL/AP/8AP0A/v8DAP8AAP7//wAC/wD//AAX/wAA/8AAf/8AAP9AAP//"
        "AD//gAD//wC/F/8AAP/AAH//AAD/QAD//wA//4AA//8AvwgACAAIAEgAAAABAAAASAAAAAEAAABMYXZjNTkuMzcuMTAwAA4A"
        "/gAEAAEAAAAAAAAAAAEEAAEAAAAIAAAAAQEEAAEAAAAIAAAAAgEDAAMAAACyAAAAAwEDAAEAAAAFgAAABgEDAAEAAAACAAAA"
        "EQEEAAEAAAAIAAAAFQEDAAEAAAADAAAAFgEEAAEAAABHAQAAFwEEAAEAAACqAAAAGgEFAAEAAAC4AAAAGwEFAAEAAADAAAAA"
        "KAEDAAEAAAACAAAAMQECAA4AAADIAAAAAAAAAA==");
}

inline QByteArray webp()
{
    return decoded(
        "UklGRpAAAABXRUJQVlA4IIQAAACQAgCdASoIAAgAAgA0JbACdDKAOkAKVKXK10MWYAD+8bx+DM2+T1JfYvEmLPS7BQ/5izX0"
        "14/tyvpPxPLgifLwp0BL8PUnV7PZTwIyd6HcAT5Uo//HZ2OwpCZB++/5UVbR//ygcP+VD/TkSWsfxO/e+IRUBheT/e898UPW"
        "3c/5oZ9IAAA=");
}

inline QByteArray gif()
{
    return decoded(
        "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
}

// The formats that can carry the tag, in a fixed order.
inline const Image writable[] = {{"jpg", jpeg()}, {"png", png()}, {"tiff", tiff()}, {"webp", webp()}};

} // namespace TestImages
