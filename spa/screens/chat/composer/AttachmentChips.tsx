import { useTranslation } from 'react-i18next';
import { CloseIcon, IconButton, Spinner } from '@/ui';
import type { Attachment } from '@/model/chat/file-model';

/** The files of the message being written, each with its upload state and a remove button. */
export function AttachmentChips({ files, onRemove }: { files: Attachment[]; onRemove(localId: string): void }) {
  const { t } = useTranslation();
  return (
    <ul className="composer-files" data-testid="composer-files">
      {files.map((f) => (
        <li key={f.localId} className={`composer-files__chip composer-files__chip--${f.state}`} data-state={f.state}>
          {f.state === 'in_queue' && <Spinner size="sm" />}
          <span className="composer-files__name" title={f.name}>
            {f.name}
          </span>
          {f.state === 'in_queue' && f.upload_progress > 0 && (
            <span className="composer-files__progress">{t('send.uploading', { percent: f.upload_progress })}</span>
          )}
          <IconButton size="sm" label={t('send.remove_file', { name: f.name })} icon={<CloseIcon size={14} />} onClick={() => onRemove(f.localId)} />
        </li>
      ))}
    </ul>
  );
}
