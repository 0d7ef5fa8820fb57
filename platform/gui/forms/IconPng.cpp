// Resource picture to PNG through Qt's built-in PNG writer.
#include "platform/gui/forms/IconPng.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/gui/forms/Resources.h"
#include "platform/gui/forms/XpmImage.h"

// Chains FindResource, the XPM decoder and Qt's PNG writer. A missing resource gives a null image
// and so an empty result, as does any failure to open or write.
std::string ResourceIconPng(const char* name) {
  const QImage image = ImageFromXpmText(FindResource(name));
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
