#include "fileio/vz_FaceSetFileOps.h"

#include "fileio/vz_FaceSetExport.h"
#include "fileio/vz_FaceSetImport.h"
#include "shape/vz_FaceSetFiles.h"

void installFaceSetFileOps() {
    vz_FaceSetFileOps& ops = vz_faceSetFileOps();
    ops.writeVRML = static_cast<bool (*)(const vz_IndexFaceSet&, const std::string&,
                                         const vz_Material*, bool)>(&vz_writeFaceSetVRML);
    ops.writeAnimatedVRML = static_cast<bool (*)(
        const vz_IndexFaceSet&, const std::string&, const std::vector<double>&,
        const std::vector<vz_Vector>&, const vz_Material*, bool)>(&vz_writeFaceSetVRML);
    ops.writeSTL = &vz_writeFaceSetSTL;
    ops.writeDXF = &vz_writeFaceSetDXF;
    ops.writeMQO = &vz_writeFaceSetMQO;
    ops.readSMF = &vz_readFaceSetSMF;
    ops.readVRML = &vz_readFaceSetVRML;
    ops.readSTL = &vz_readFaceSetSTL;
    ops.readHRC = &vz_readFaceSetHRC;
    ops.readRDS = &vz_readFaceSetRDS;
    ops.readDXF = &vz_readFaceSetDXF;
    ops.readMQO = &vz_readFaceSetMQO;
}
