import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';
import { formatFileSizeBytes } from '@/lib/file-size';
import { getLocalModels, type LocalModel } from '@/model/local-ai/catalog';
import { LocalModelsModel, useLocalModels } from '@/model/local-ai/local-models';
import { BackIcon, iconButtonClass } from '@/ui';
import { LocalModelCard } from './LocalModelCard';
import { LocalModelDetailSheet } from './LocalModelDetailSheet';
import { LocalModelStatus } from './loaded-model';
import './local-models.css';

/** The catalog split into installed and downloadable models, with the disk they use. */
export function LocalModelsScreen() {
  const { t } = useTranslation();
  const [detail, setDetail] = useState<LocalModel | null>(null);
  const models = useLocalModels((s) => s.models);
  const installedBytes = useLocalModels((s) => s.installedBytes);
  const freeDiskBytes = useLocalModels((s) => s.freeDiskBytes);

  useEffect(() => {
    const store = LocalModelsModel.getState();
    // A model file put in place or removed by hand shows when the screen opens, not only after a restart.
    if (store.initialized) void store.reloadModels();
    else void store.init();
  }, []);

  const catalog = getLocalModels();
  const installed = catalog.filter((model) => models[model.id]?.status === 'installed');
  const available = catalog.filter((model) => models[model.id]?.status !== 'installed');

  return (
    <section className="lm-screen" data-testid="local-models-screen">
      <header className="lm-screen__head">
        <Link className={iconButtonClass()} to="/profile" aria-label={t('common.back')}>
          <BackIcon />
        </Link>
        <h1>{t('local_models.title')}</h1>
      </header>
      <p className="lm-screen__intro">{t('local_models.intro')}</p>
      <LocalModelStatus />
      {installed.length > 0 && (
        <section className="lm-section" data-testid="local-models-installed">
          <h2>{t('local_models.section_installed')}</h2>
          <div className="lm-list">
            {installed.map((model) => (
              <LocalModelCard key={model.id} model={model} onOpen={setDetail} />
            ))}
          </div>
        </section>
      )}
      {available.length > 0 && (
        <section className="lm-section" data-testid="local-models-available">
          <h2>{t('local_models.section_available')}</h2>
          <div className="lm-list">
            {available.map((model) => (
              <LocalModelCard key={model.id} model={model} onOpen={setDetail} />
            ))}
          </div>
        </section>
      )}
      <dl className="lm-storage">
        <div>
          <dt>{t('local_models.storage_used')}</dt>
          <dd data-testid="local-models-storage-used">{formatFileSizeBytes(installedBytes)}</dd>
        </div>
        {freeDiskBytes > 0 && (
          <div>
            <dt>{t('local_models.free_disk')}</dt>
            <dd data-testid="local-models-free-disk">{formatFileSizeBytes(freeDiskBytes)}</dd>
          </div>
        )}
      </dl>
      {detail && <LocalModelDetailSheet model={detail} onClose={() => setDetail(null)} />}
    </section>
  );
}
