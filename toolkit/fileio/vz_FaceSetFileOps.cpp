// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_FaceSetFileOps.h>

#include <vz/fileio/vz_FaceSetExport.h>
#include <vz/fileio/vz_FaceSetImport.h>
#include <vz/shape/vz_FaceSetFiles.h>

namespace {

// Entries the program set itself are kept.
template <class Operation>
void fill(Operation& entry, Operation operation) {
    // Both parameters must deduce the same Operation, so a function whose signature differs from
    // the entry's does not compile.
    if (entry == nullptr) entry = operation;
}

}  // namespace

// Works through the reference that vz_faceSetFileOps returns, so the entries change in the shared
// table itself and not in a copy.
void installFaceSetFileOps() {
    vz_FaceSetFileOps& ops = vz_faceSetFileOps();
    // vz_writeFaceSetVRML has two overloads; the cast picks the one without key times, and
    // template deduction could not choose between them alone.
    fill(ops.writeVRML, static_cast<bool (*)(const vz_IndexFaceSet&, const std::string&,
                                             const vz_Material*, bool)>(&vz_writeFaceSetVRML));
    fill(ops.writeAnimatedVRML,
         static_cast<bool (*)(const vz_IndexFaceSet&, const std::string&, const std::vector<double>&,
                              const std::vector<vz_Vector>&, const vz_Material*, bool)>(
             &vz_writeFaceSetVRML));
    fill(ops.writeSTL, &vz_writeFaceSetSTL);
    fill(ops.writeDXF, &vz_writeFaceSetDXF);
    fill(ops.writeMQO, &vz_writeFaceSetMQO);
    fill(ops.readSMF, &vz_readFaceSetSMF);
    fill(ops.readVRML, &vz_readFaceSetVRML);
    fill(ops.readSTL, &vz_readFaceSetSTL);
    fill(ops.readHRC, &vz_readFaceSetHRC);
    fill(ops.readRDS, &vz_readFaceSetRDS);
    fill(ops.readDXF, &vz_readFaceSetDXF);
    fill(ops.readMQO, &vz_readFaceSetMQO);
}
