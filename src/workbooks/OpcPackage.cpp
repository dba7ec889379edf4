/*
 * Opens a ZIP package held in memory and reads its parts by name, matched without regard to case.
 * The constructor sums the sizes the entries declare and closes the archive when the total passes
 * the workbook limit; after any failure m_zip is null and m_error holds the message read()
 * returns. read() checks a part's declared size and compression ratio, then inflates it in 256 KiB
 * chunks handed to a callback, counting inflated bytes against the declared size.
 */
#include "OpcPackage.h"

#include "WorkbookFormats.h"

#include <zip.h>

namespace {

QString zipErrorText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

class ZipFile
{
public:
    explicit ZipFile(zip_file_t *file) : file(file) {}
    ~ZipFile()
    {
        if (file)
            zip_fclose(file);
    }
    zip_file_t *const file;
};

} // namespace

OpcPackage::OpcPackage(std::string_view zip)
{
    zip_error_t error;
    zip_error_init(&error);
    // With a freep of 0 libzip reads the caller's bytes without copying or freeing them, so they
    // must stay alive as long as the package.
    zip_source_t *source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    // Without ZIP_CHECKCONS: libxlsxwriter (our own export) gives its local headers zip64
    // sizes that the central directory does not repeat, which that check takes for damage.
    // Offsets and lengths are checked either way.
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_zip) {
        m_error = WorkbookFormats::damagedText(zipErrorText(&error));
        // On failure zip_open_from_source() leaves the source with its caller, so it is freed
        // here.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return;
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // Each declared size is clamped to 2^62 so that it fits a qint64.
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            m_declared += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62));
    }
    if (m_declared > WorkbookLimits::WorkbookBytes) {
        m_error = WorkbookFormats::tooLargeText(
            QStringLiteral("工作簿解压后超过 %1 MB").arg(WorkbookLimits::WorkbookBytes / WorkbookLimits::MB));
        // From here m_zip is null: contains() is false, partSize() is 0 and read() returns
        // m_error.
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

OpcPackage::~OpcPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool OpcPackage::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

qint64 OpcPackage::partSize(const QString &name) const
{
    const zip_int64_t index = m_zip ? zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    zip_stat_t stat;
    // A missing part or one without a known size counts as 0 bytes.
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62));
}

bool OpcPackage::read(const QString &name, qint64 limit, const QString &what,
                      const std::function<bool(QByteArrayView)> &consume, QString *error) const
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString tooLarge = QStringLiteral("%1解压后超过 %2 MB").arg(what).arg(limit / WorkbookLimits::MB);
    if (!m_zip)
        return fail(m_error);
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0)
        return fail(WorkbookFormats::damagedText(QStringLiteral("缺少 %1").arg(name)));
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
        return fail(WorkbookFormats::damagedText(name));
    if (stat.size > zip_uint64_t(limit))
        return fail(WorkbookFormats::tooLargeText(tooLarge));
    const qint64 declared = qint64(stat.size);
    // The ratio test applies only above RatioFloor; a compressed size of 0 is divided as 1.
    if (declared > WorkbookLimits::RatioFloor && declared / qint64(std::max<zip_uint64_t>(stat.comp_size, 1)) > WorkbookLimits::Ratio)
        return fail(WorkbookFormats::tooLargeText(QStringLiteral("%1解压后超过压缩前的 %2 倍").arg(what).arg(WorkbookLimits::Ratio)));

    // ZipFile closes the part on each return below.
    const ZipFile file(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
    if (!file.file)
        return fail(WorkbookFormats::damagedText(QStringLiteral("%1：%2").arg(name, zipErrorText(zip_get_error(m_zip)))));
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 inflated = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            return fail(WorkbookFormats::damagedText(QStringLiteral("%1：%2").arg(name, zipErrorText(zip_file_get_error(file.file)))));
        if (got == 0)
            return true;
        inflated += got;
        // The headers may understate what a part inflates to: its bytes are counted.
        if (inflated > declared)
            return fail(WorkbookFormats::tooLargeText(QStringLiteral("%1解压后超过它所写的 %2 字节").arg(what).arg(declared)));
        // A consumer returning false ends reading early, and that counts as success.
        if (!consume(QByteArrayView(buffer.constData(), qsizetype(got))))
            return true;
    }
}
