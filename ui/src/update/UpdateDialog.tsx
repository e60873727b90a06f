import { useState, type ReactNode } from 'react';
import { Button, Modal, Progress } from 'antd';
import { CheckCircleOutlined, SyncOutlined } from '@ant-design/icons';
import { processControl, type UpdateProgress } from '../bridge/native';
import { errorMessage } from '../api/errors';
import type { UpdateHandle } from '../stores/updateStore';
import { formatBytes } from './formatBytes';

type Phase = 'found' | 'downloading' | 'downloaded';

interface Props {
  open: boolean;
  onClose: () => void;
  update: UpdateHandle | null;
}

/** Offers a found update, downloads and installs it with progress, then restarts. */
export function UpdateDialog({ open, onClose, update }: Props) {
  const [phase, setPhase] = useState<Phase>('found');
  const [percent, setPercent] = useState(0);
  const [downloaded, setDownloaded] = useState(0);
  const [total, setTotal] = useState(0);
  const [modal, contextHolder] = Modal.useModal();

  const showFailure = (err: unknown) => {
    modal.error({ title: '更新失败', content: errorMessage(err) });
  };

  const install = async () => {
    if (!update) return;
    // A retry after a failed download counts from zero again.
    let received = 0;
    let length = 0;
    setPhase('downloading');
    setPercent(0);
    setDownloaded(0);
    setTotal(0);
    const onProgress = (p: UpdateProgress) => {
      if (p.event === 'Started') {
        if (p.data.contentLength) setTotal((length = p.data.contentLength));
      } else if (p.event === 'Progress') {
        received += p.data.chunkLength;
        setDownloaded(received);
        if (length > 0) setPercent(Math.min(100, Math.round((received / length) * 100)));
      } else if (p.event === 'Finished') {
        setPhase('downloaded');
        setPercent(100);
      }
    };
    try {
      await update.downloadAndInstall(onProgress);
      setPhase('downloaded');
    } catch (err) {
      showFailure(err);
      setPhase('found');
    }
  };

  const close = () => {
    if (phase === 'downloading') return;
    setPhase('found');
    setPercent(0);
    setDownloaded(0);
    setTotal(0);
    onClose();
  };

  const restart = () => {
    processControl.restart().catch(showFailure);
  };

  const downloading = phase === 'downloading';
  let footer: ReactNode = null;
  if (phase === 'found') {
    footer = [
      <Button key="later" autoInsertSpace={false} onClick={close}>
        稍后
      </Button>,
      <Button key="install" type="primary" onClick={install}>
        安装更新
      </Button>,
    ];
  } else if (phase === 'downloaded') {
    footer = (
      <Button type="primary" onClick={restart}>
        重启应用
      </Button>
    );
  }

  return (
    <>
      {contextHolder}
      <Modal
        title="软件更新"
        open={open}
        onCancel={close}
        closable={!downloading}
        mask={{ closable: !downloading }}
        keyboard={!downloading}
        footer={footer}
      >
        {update && (
          <div className="flex flex-col gap-3">
            <div>
              新版本：<span className="font-score font-semibold">{update.version}</span>
            </div>
            {update.body ? (
              <div>
                <div className="mb-1">更新日志：</div>
                <div
                  className="overflow-y-auto rounded-md p-3 whitespace-pre-wrap"
                  style={{ background: 'rgba(0,0,0,0.04)', maxHeight: 200 }}
                  data-testid="release-notes"
                >
                  {update.body}
                </div>
              </div>
            ) : null}
            {downloading && (
              <div data-testid="update-progress">
                <div className="flex items-center gap-2">
                  <SyncOutlined spin />
                  正在下载更新...
                </div>
                <Progress percent={percent} />
                {total > 0 && (
                  <div className="text-[12px] text-[var(--text-secondary)]" data-testid="update-bytes">
                    {formatBytes(downloaded)} / {formatBytes(total)}
                  </div>
                )}
              </div>
            )}
            {phase === 'downloaded' && (
              <div className="flex items-center gap-2">
                <CheckCircleOutlined style={{ color: '#52c41a', fontSize: 18 }} />
                下载完成，重启应用以完成更新
              </div>
            )}
          </div>
        )}
      </Modal>
    </>
  );
}
