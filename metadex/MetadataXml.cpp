/*
 * Gives the job's info and XMP export and import steps bodies that do no work: each call throws
 * std::logic_error, which is not a CPdfException.
 */
#include <stdexcept>

#include "metadex/MetadataJob.h"

namespace metadex {

void CMetadataJob::ExportInfoXml() { throw std::logic_error("not built yet"); }
void CMetadataJob::WriteInfoFromXml() { throw std::logic_error("not built yet"); }
void CMetadataJob::WriteInfoFromProperties() { throw std::logic_error("not built yet"); }
void CMetadataJob::ExportXmp() { throw std::logic_error("not built yet"); }
void CMetadataJob::WriteXmpFromFile() { throw std::logic_error("not built yet"); }

}  // namespace metadex
